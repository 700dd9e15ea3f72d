#include "EffectTestSupport.h"

#include "airwindows/PortConventions.h"
#include "airwindows/Random.h"
#include "airwindows/Registry.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <thread>

using namespace effecttest;
namespace detail = brevmoor::airwindows::detail;

namespace
{
template <typename Function>
void onFreshThread (Function&& function)
{
    std::thread thread (std::forward<Function> (function));
    thread.join();
}

/** Parameters away from the defaults, so that every mix and smoothing path is active. */
std::vector<float> busySettings (const std::string& name)
{
    if (name == "Pockey2")
        return {0.45f, 0.4f, 0.8f};
    if (name == "DeRez3")
        return {0.55f, 0.35f, 0.7f};
    if (name == "Flutter2")
        return {0.8f, 0.7f, 0.9f};
    if (name == "DarkNoise")
        return {0.3f, 0.6f, 0.9f, 0.8f};
    if (name == "TapeDust")
        return {0.7f, 0.85f};
    return {0.2f, 0.6f, 0.7f, 0.5f, 0.9f};
}
} // namespace

TEST (EffectSeeding, ReferenceKeyGivesTheDocumentedSeedAndStates)
{
    const auto seed = detail::seedFor (SeedKey{"a", "b"}, "c");
    EXPECT_EQ (seed, 0x3fae46fc8499a3afull);
    EXPECT_EQ (detail::Random::foldSeed (seed), 0xbb37e553u);

    detail::Random draws (seed);
    {
        const detail::RandomScope scope (draws);
        EXPECT_EQ (detail::rand(), 20180);
        EXPECT_EQ (detail::rand(), 17709);
    }

    detail::Random states (seed);
    const detail::RandomScope scope (states);
    EXPECT_EQ (detail::drawState(), 4294947116u);
    EXPECT_EQ (detail::drawState(), 4294949587u);
}

TEST (EffectSeeding, EveryByteOfTheKeyCounts)
{
    // The zero separators keep ("ab", "") and ("a", "b") apart.
    const auto base = detail::seedFor (SeedKey{"a", "b"}, "c");
    EXPECT_NE (base, detail::seedFor (SeedKey{"ab", ""}, "c"));
    EXPECT_NE (base, detail::seedFor (SeedKey{"a", "bc"}, ""));
    EXPECT_NE (base, detail::seedFor (SeedKey{"a", "b"}, "d"));
    EXPECT_EQ (detail::seedFor (SeedKey{"", ""}, ""),
               0xcbf29ce484222325ull * 0x100000001b3ull * 0x100000001b3ull);
}

TEST (EffectRandom, MatchesTheStandardMersenneTwister)
{
    for (const std::uint64_t seed : {0ull, 5489ull, 0x3fae46fc8499a3afull, 0xffffffff00000000ull})
    {
        SCOPED_TRACE (seed);
        detail::Random generator (seed);
        std::mt19937 reference (detail::Random::foldSeed (seed));
        for (int i = 0; i < 2000; ++i) // crosses the 624-word refill three times
            ASSERT_EQ (generator.next(), reference()) << "output " << i;
    }

    detail::Random standardSeed (5489);
    for (int i = 1; i < 10000; ++i)
        standardSeed.next();
    EXPECT_EQ (standardSeed.next(), 4123659995u); // the 10000th output the C++ standard names
}

TEST (EffectRandom, ScopesNestAndEachThreadHasItsOwnCurrentGenerator)
{
    onFreshThread (
        []
        {
            detail::Random outer (1), inner (2);
            std::mt19937 outerReference (1), innerReference (2);
            {
                const detail::RandomScope outerScope (outer);
                EXPECT_EQ (detail::rand(), (int) (outerReference() & 0x7fff));
                {
                    const detail::RandomScope innerScope (inner);
                    EXPECT_EQ (detail::rand(), (int) (innerReference() & 0x7fff));
                    EXPECT_EQ (detail::rand(), (int) (innerReference() & 0x7fff));
                }
                EXPECT_EQ (detail::rand(), (int) (outerReference() & 0x7fff));

                // Another thread never sees this thread's generator.
                int other = -1;
                onFreshThread ([&] { other = detail::rand(); });
                EXPECT_EQ (other, 2732);
            }

            // With every scope closed, draws fall back to this thread's own generator seeded with 0.
            EXPECT_EQ (detail::rand(), 2732);
            EXPECT_EQ (detail::rand(), 10799);
            EXPECT_EQ (detail::rand(), 9845);
        });
}

TEST (EffectRegistry, UnknownNamesGiveEmptyPointers)
{
    for (const char* name : {"", "NoSuchEffect", "pockey2", "Pockey2 ", "DeRez"})
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (make (name), nullptr);
    }
}

TEST (EffectRegistry, SixEffectsWithTheirParametersAndTexts)
{
    struct Parameter
    {
        const char* name;
        float value;
        const char* display;
    };
    struct Case
    {
        const char* name;
        std::vector<Parameter> parameters;
    };
    const Case cases[] = {
        {"Pockey2", {{"DeFreq", 0.0f, "0.00"}, {"DeRez", 0.66f, "11.92"}, {"Dry/Wet", 1.0f, "1.00"}}},
        {"DeRez3", {{"Rate", 1.0f, "1.00"}, {"Rez", 1.0f, "1.00"}, {"Dry/Wet", 1.0f, "1.00"}}},
        {"Flutter2", {{"Flutter", 0.5f, "0.50"}, {"Speed", 0.5f, "0.50"}, {"Dry/Wet", 1.0f, "1.00"}}},
        {"DarkNoise",
         {{"Freq", 0.5f, "0.50"},
          {"Dark", 1.0f, "1.00"},
          {"Output", 1.0f, "1.00"},
          {"Dry/Wet", 1.0f, "1.00"}}},
        {"TapeDust", {{"Dust", 0.0f, "0.00"}, {"Dry/Wet", 1.0f, "1.00"}}},
        {"ElectroHat",
         {{"HiHat", 0.0f, "Syn Hat"},
          {"Trim", 0.5f, "0.50"},
          {"Bright", 1.0f, "1.00"},
          {"Output", 0.1f, "0.10"},
          {"Dry/Wet", 1.0f, "1.00"}}},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const SeedKey key{"HalvaneDropout", "line.grit"};
        const auto effect = brevmoor::airwindows::create (c.name, key);
        ASSERT_NE (effect, nullptr);
        EXPECT_STREQ (effect->name(), c.name);
        EXPECT_EQ (effect->seed(), detail::seedFor (key, c.name));
        ASSERT_EQ (effect->numParameters(), (int) c.parameters.size());

        for (int i = 0; i < effect->numParameters(); ++i)
        {
            SCOPED_TRACE (i);
            EXPECT_EQ (effect->parameterName (i), c.parameters[(size_t) i].name);
            EXPECT_EQ (effect->getParameter (i), c.parameters[(size_t) i].value);
            EXPECT_EQ (effect->parameterDisplay (i), c.parameters[(size_t) i].display);
        }

        for (const int outside : {-1, effect->numParameters(), 1000})
        {
            EXPECT_EQ (effect->getParameter (outside), 0.0f);
            EXPECT_EQ (effect->parameterName (outside), "");
            EXPECT_EQ (effect->parameterDisplay (outside), "");
        }
    }
}

TEST (EffectRegistry, FactoryGetsTheHashedSeedAndARegistrationReplacesTheOldOne)
{
    const SeedKey key{"HalvaneDropout", "test.probe"};
    std::uint64_t firstSeed = 0;
    int secondCalls = 0;

    EXPECT_TRUE (detail::registerEffect ("Test.Probe",
                                         [&] (std::uint64_t seed)
                                         {
                                             firstSeed = seed;
                                             return std::unique_ptr<Effect>{};
                                         }));
    EXPECT_EQ (brevmoor::airwindows::create ("Test.Probe", key), nullptr);
    EXPECT_EQ (firstSeed, detail::seedFor (key, "Test.Probe"));

    firstSeed = 0;
    EXPECT_TRUE (detail::registerEffect (
        "Test.Probe",
        [&] (std::uint64_t seed)
        {
            ++secondCalls;
            return brevmoor::airwindows::create ("TapeDust", SeedKey{"x", std::to_string (seed)});
        }));
    const auto made = brevmoor::airwindows::create ("Test.Probe", key);
    ASSERT_NE (made, nullptr);
    EXPECT_STREQ (made->name(), "TapeDust");
    EXPECT_EQ (secondCalls, 1);
    EXPECT_EQ (firstSeed, 0u);
}

TEST (EffectInstances, SameKeyIsBitIdenticalAndAnotherRoleIsNot)
{
    const auto floatInput = testInput<float> (4096);
    const auto doubleInput = testInput<double> (4096);

    for (const auto& name : effectNames)
    {
        SCOPED_TRACE (name);
        auto a = make (name, "gap.crush");
        auto b = make (name, "gap.crush");
        auto c = make (name, "gap.warble");
        for (auto* effect : {a.get(), b.get(), c.get()})
        {
            effect->setSampleRate (48000.0);
            setAll (*effect, busySettings (name));
        }

        const auto outA = run (*a, floatInput);
        EXPECT_TRUE (outA == run (*b, floatInput));
        EXPECT_FALSE (outA == run (*c, floatInput));

        // The double path carries no dither, but the states still steer the fill (and TapeDust's dust).
        EXPECT_TRUE (run (*a, doubleInput) == run (*b, doubleInput));
        EXPECT_NE (a->seed(), c->seed());
    }
}

TEST (EffectInstances, ResetGivesTheOutputOfAFreshInstance)
{
    const auto history = testInput<float> (3000);
    const auto floatInput = testInput<float> (1500);
    const auto doubleInput = testInput<double> (1500);

    for (const auto& name : effectNames)
    {
        SCOPED_TRACE (name);
        auto used = make (name);
        used->setSampleRate (96000.0);
        setAll (*used, std::vector<float> ((size_t) used->numParameters(), 0.3f));
        run (*used, history);
        const auto settings = busySettings (name);
        setAll (*used, settings);
        run (*used, history, 17);
        used->reset();

        auto fresh = make (name);
        fresh->setSampleRate (96000.0);
        setAll (*fresh, settings);

        for (int i = 0; i < used->numParameters(); ++i)
            EXPECT_EQ (used->getParameter (i), fresh->getParameter (i));
        EXPECT_TRUE (run (*used, floatInput) == run (*fresh, floatInput));
        EXPECT_TRUE (run (*used, doubleInput) == run (*fresh, doubleInput));
    }
}

TEST (EffectInstances, InPlaceAndSharedInputsGiveTheSameResult)
{
    const auto input = testInput<float> (512);
    for (const auto& name : effectNames)
    {
        SCOPED_TRACE (name);
        auto separate = make (name);
        auto inPlace = make (name);
        auto shared = make (name);
        for (auto* effect : {separate.get(), inPlace.get(), shared.get()})
            setAll (*effect, busySettings (name));

        const auto reference = run (*separate, input, input.size());

        auto buffer = input;
        float* channels[2] = {buffer.left.data(), buffer.right.data()};
        inPlace->process (channels, channels, (int) buffer.size());
        EXPECT_TRUE (buffer == reference);

        // Both inputs one buffer (mono fed to both channels), output elsewhere.
        auto mono = input.left;
        Stereo<float> out (mono.size());
        float* inputs[2] = {mono.data(), mono.data()};
        float* outputs[2] = {out.left.data(), out.right.data()};
        shared->process (inputs, outputs, (int) mono.size());
        auto monoReference = make (name);
        setAll (*monoReference, busySettings (name));
        Stereo<float> twin (0);
        twin.left = mono;
        twin.right = mono;
        EXPECT_TRUE (out == run (*monoReference, twin, mono.size()));
    }
}

TEST (EffectInstances, SilentFloatInputGivesOnlyTheDither)
{
    struct Case
    {
        const char* name;
        std::vector<float> settings;
    };
    const Case cases[] = {
        {"Pockey2", {0.0f, 0.66f, 1.0f}},
        {"Pockey2", {1.0f, 0.0f, 1.0f}},
        {"Pockey2", {0.3f, 1.0f, 0.5f}},
        {"DeRez3", {0.4f, 0.27f, 1.0f}},
        {"DeRez3", {1.0f, 1.0f, 0.5f}},
        {"Flutter2", {0.87f, 0.4f, 1.0f}},
        {"TapeDust", {0.0f, 1.0f}},
        {"ElectroHat", {0.0f, 0.5f, 1.0f, 1.0f, 1.0f}},
        {"ElectroHat", {1.0f, 0.0f, 0.0f, 1.0f, 0.3f}},
    };

    const Stereo<float> silence (2048);
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto effect = make (c.name);
        setAll (*effect, c.settings);
        const auto out = run (*effect, silence);

        float largest = 0.0f;
        int nonZero = 0;
        for (const auto* channel : {&out.left, &out.right})
            for (const auto sample : *channel)
            {
                largest = std::max (largest, std::fabs (sample));
                nonZero += sample != 0.0f ? 1 : 0;
            }
        EXPECT_LT (largest, 5.5e-8f);
        EXPECT_GT (nonZero, 4000);
    }
}

TEST (EffectInstances, OutputIsFiniteAtEveryParameterCorner)
{
    auto input = testInput<float> (4096);
    std::fill (input.left.begin() + 1024, input.left.begin() + 2048, 1.0f);
    std::fill (input.right.begin() + 1024, input.right.begin() + 2048, -1.0f);
    for (size_t k = 2048; k < 2304; ++k)
        input.left[k] = input.right[k] = (k % 2 == 0) ? 1.0f : -1.0f;
    Stereo<double> doubleInput (input.size());
    for (size_t k = 0; k < input.size(); ++k)
    {
        doubleInput.left[k] = input.left[k];
        doubleInput.right[k] = input.right[k];
    }

    const auto check = [] (const auto& out, const char* what)
    {
        for (const auto* channel : {&out.left, &out.right})
            for (size_t k = 0; k < channel->size(); ++k)
            {
                const auto sample = (*channel)[k];
                ASSERT_TRUE (std::isfinite (sample)) << what << " sample " << k;
                if constexpr (std::is_same_v<std::decay_t<decltype (sample)>, float>)
                {
                    ASSERT_NE (std::fpclassify (sample), FP_SUBNORMAL) << what << " sample " << k;
                }
            }
    };

    for (const double rate : {44100.0, 48000.0, 96000.0})
        for (const auto& name : effectNames)
        {
            SCOPED_TRACE (name + " at " + std::to_string (rate));
            auto walker = make (name);
            walker->setSampleRate (rate);
            const int count = walker->numParameters();

            for (int corner = 0; corner < (1 << count); ++corner)
            {
                SCOPED_TRACE (corner);
                std::vector<float> settings ((size_t) count);
                for (int i = 0; i < count; ++i)
                    settings[(size_t) i] = (corner >> i) & 1 ? 1.0f : 0.0f;

                auto effect = make (name);
                effect->setSampleRate (rate);
                setAll (*effect, settings);
                check (run (*effect, input), "float");
                effect->reset();
                check (run (*effect, doubleInput), "double");

                // One instance walks through every corner, so each change from one to the next is run too.
                setAll (*walker, settings);
                Stereo<float> part (0);
                part.left.assign (input.left.begin(), input.left.begin() + 700);
                part.right.assign (input.right.begin(), input.right.begin() + 700);
                check (run (*walker, part), "walk");
            }
        }
}

TEST (EffectInstances, OutOfRangeSettingsAreClampedAndBadRatesRefused)
{
    const auto input = testInput<float> (3000);
    for (const auto& name : effectNames)
    {
        SCOPED_TRACE (name);
        auto wild = make (name);
        auto tame = make (name);
        wild->setSampleRate (48000.0);
        tame->setSampleRate (48000.0);
        for (const double bad : {0.0, -44100.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity(), 1e300})
            wild->setSampleRate (bad);

        for (int i = 0; i < wild->numParameters(); ++i)
        {
            wild->setParameter (i, i % 2 == 0 ? 4.0f : -3.0f);
            tame->setParameter (i, i % 2 == 0 ? 1.0f : 0.0f);
            EXPECT_EQ (wild->getParameter (i), tame->getParameter (i));
        }
        EXPECT_TRUE (run (*wild, input) == run (*tame, input));

        wild->setParameter (0, std::numeric_limits<float>::quiet_NaN());
        EXPECT_EQ (wild->getParameter (0), 0.0f);
    }
}

TEST (EffectInstances, ThreadsCreateAndRunInstancesIndependently)
{
    const auto input = testInput<float> (2048);
    auto referenceEffect = make ("TapeDust", "static.dust");
    referenceEffect->setParameter (0, 1.0f);
    const auto reference = run (*referenceEffect, input);

    std::vector<Stereo<float>> results (6);
    std::vector<std::thread> threads;
    for (size_t t = 0; t < results.size(); ++t)
        threads.emplace_back (
            [&, t]
            {
                auto effect = make ("TapeDust", "static.dust");
                effect->setParameter (0, 1.0f);
                results[t] = run (*effect, input);
            });
    for (auto& thread : threads)
        thread.join();

    for (const auto& result : results)
        EXPECT_TRUE (result == reference);
}
