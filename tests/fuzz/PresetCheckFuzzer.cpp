// Feeds arbitrary files to HLVDPresetFile::check, as a user may pick any file. A file that passes
// is loaded, which must leave sane settings.
#include "FuzzSupport.h"

#include "plugin/PresetFile.h"

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    hlvdfuzz::initialiseJuce();

    // One scratch file per fuzzing process, removed when it ends.
    static const juce::TemporaryFile scratch (".halvanepreset");
    const auto& file = scratch.getFile();
    if (!file.replaceWithData (data, size))
        return 0;

    std::unique_ptr<juce::XmlElement> parsed;
    const auto result = HLVDPresetFile::check (file, &parsed);
    if (result.ok != (parsed != nullptr) || result.ok == result.message.isNotEmpty())
        hlvdfuzz::fail ("check returned an inconsistent result");

    if (result.ok)
    {
        HLVDProcessor processor;
        if (!processor.loadUserPresetState (*parsed, "Fuzz"))
            hlvdfuzz::fail ("a checked preset was refused by the processor");
        hlvdfuzz::requireSaneSettings (processor);
    }
    return 0;
}
