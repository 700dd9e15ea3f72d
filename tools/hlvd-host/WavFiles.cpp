#include "tools/hlvd-host/WavFiles.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <limits>
#include <memory>

namespace hlvdhost
{
juce::Result readWav (const juce::File& file, juce::AudioBuffer<float>& audio, double& sampleRate)
{
    if (!file.existsAsFile())
        return juce::Result::fail ("no such file: " + file.getFullPathName());

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (
        wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return juce::Result::fail ("not a WAV file this host can read: " + file.getFullPathName());
    if (reader->numChannels < 1 || reader->lengthInSamples > std::numeric_limits<int>::max())
        return juce::Result::fail ("unsupported WAV file (channels or length): " + file.getFullPathName());

    const auto length = (int) reader->lengthInSamples;
    audio.setSize ((int) reader->numChannels, length);

    if (!reader->read (&audio, 0, length, 0, true, true))
        return juce::Result::fail ("could not read " + file.getFullPathName());

    sampleRate = reader->sampleRate;
    return juce::Result::ok();
}

juce::Result writeWav (const juce::File& file, const juce::AudioBuffer<float>& audio, double sampleRate,
                       int bitDepth)
{
    if (bitDepth != 24 && bitDepth != 32)
        return juce::Result::fail ("WAV files are written with 24 or 32 bits, not " +
                                   juce::String (bitDepth));

    juce::TemporaryFile temporary (file);
    {
        auto stream = temporary.getFile().createOutputStream();

        if (stream == nullptr)
            return juce::Result::fail ("cannot write to " + file.getFullPathName());

        juce::WavAudioFormat wav;
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (
            stream.get(), sampleRate, (unsigned int) audio.getNumChannels(), bitDepth, {}, 0));

        if (writer == nullptr)
            return juce::Result::fail ("the WAV writer refuses " + juce::String (audio.getNumChannels()) +
                                       " channels at " + juce::String (sampleRate) + " Hz");

        // The writer owns the stream from here on.
        stream.release();

        if (!writer->writeFromAudioSampleBuffer (audio, 0, audio.getNumSamples()) || !writer->flush())
            return juce::Result::fail ("could not write " + file.getFullPathName());
    }

    if (!temporary.overwriteTargetFileWithTemporary())
        return juce::Result::fail ("could not replace " + file.getFullPathName());
    return juce::Result::ok();
}

juce::AudioBuffer<float> withChannels (const juce::AudioBuffer<float>& audio, int channels)
{
    const auto length = audio.getNumSamples();
    juce::AudioBuffer<float> result (channels, length);

    if (audio.getNumChannels() == channels)
    {
        result.makeCopyOf (audio);
    }
    else if (channels == 1)
    {
        result.clear();
        for (int c = 0; c < audio.getNumChannels(); ++c)
            result.addFrom (0, 0, audio, c, 0, length, 1.0f / (float) audio.getNumChannels());
    }
    else
    {
        for (int c = 0; c < channels; ++c)
            result.copyFrom (c, 0, audio, juce::jmin (c, audio.getNumChannels() - 1), 0, length);
    }
    return result;
}
} // namespace hlvdhost
