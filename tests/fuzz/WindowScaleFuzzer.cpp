// Feeds arbitrary files to the window-scale settings file's reader, as a damaged or hostile home
// folder may hold them. The file read and the same bytes parsed must agree, nothing over the size
// limit is read, and whatever is read gives a scale that is a number.
#include "FuzzSupport.h"

#include "editor/WindowScaleFile.h"

#include <cmath>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    hlvdfuzz::initialiseJuce();

    // One scratch file per fuzzing process, removed when it ends.
    static const juce::TemporaryFile scratch (".settings");
    const auto& file = scratch.getFile();
    if (!file.replaceWithData (data, size))
        return 0;

    const WindowScaleFile settings (file);
    const auto value = settings.getValue();
    if (size > WindowScaleFile::maxBytes && value)
        hlvdfuzz::fail ("a file over the size limit was read");
    if (size <= WindowScaleFile::maxBytes && value != WindowScaleFile::parse (data, size))
        hlvdfuzz::fail ("the file and its bytes read differently");
    if (std::isnan (settings.getScale (1.0)))
        hlvdfuzz::fail ("the scale is not a number");
    if (value &&
        !juce::CharPointer_UTF8::isValidString (value->toRawUTF8(), (int) value->getNumBytesAsUTF8() + 1))
        hlvdfuzz::fail ("the value is not UTF-8");
    return 0;
}
