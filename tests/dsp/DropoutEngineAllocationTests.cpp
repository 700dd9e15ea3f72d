#include "DropoutEngineProbe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// Global replacements: they count only while a test has switched counting on.
namespace
{

std::atomic<bool> counting{false};
std::atomic<int> allocations{0};

void* allocate (std::size_t size)
{
    if (counting.load())
        allocations.fetch_add (1);
    if (void* p = std::malloc (size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

void* allocateAligned (std::size_t size, std::align_val_t align)
{
    if (counting.load())
        allocations.fetch_add (1);
    const auto alignment = std::max (static_cast<std::size_t> (align), sizeof (void*));
    const auto rounded = (size + alignment - 1) / alignment * alignment;
    if (void* p = std::aligned_alloc (alignment, rounded == 0 ? alignment : rounded))
        return p;
    throw std::bad_alloc();
}

} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}
void* operator new[] (std::size_t size)
{
    return allocate (size);
}
void* operator new (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new[] (std::size_t size, const std::nothrow_t&) noexcept
{
    try
    {
        return allocate (size);
    }
    catch (...)
    {
        return nullptr;
    }
}
void* operator new (std::size_t size, std::align_val_t align)
{
    return allocateAligned (size, align);
}
void* operator new[] (std::size_t size, std::align_val_t align)
{
    return allocateAligned (size, align);
}
void operator delete (void* p) noexcept
{
    std::free (p);
}
void operator delete[] (void* p) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}
void operator delete[] (void* p, std::size_t, std::align_val_t) noexcept
{
    std::free (p);
}

TEST (DropoutEngineRealTime, ProcessAllocatesNothing)
{
    for (int channels : {1, 2})
    {
        SCOPED_TRACE (channels);
        DropoutEngine e;
        e.prepare (48000.0, 512, channels);
        juce::AudioBuffer<float> buffer (channels, 1000);
        const auto in = enginetest::noiseSignal (1000, 60);

        allocations = 0;
        for (int block = 0; block < 300; ++block)
        {
            auto s = enginetest::heavy (block % 6);
            s.stereo = (block / 6) % 2 == 0;
            s.trigger = (block / 12) % 2 == 0;
            s.bypass = (block / 25) % 3 == 2;
            s.grid = (block / 7) % 3;
            s.hasPosition = block % 5 != 0;
            s.samplePosition = block * 700;
            s.ppqPosition = block * 0.03;
            const int n = 1 + (block * 37) % 1000;
            for (int ch = 0; ch < channels; ++ch)
                buffer.copyFrom (ch, 0, in.data(), 1000);
            juce::AudioBuffer<float> view (buffer.getArrayOfWritePointers(), channels, n);

            counting = true;
            e.process (view, s);
            counting = false;
        }
        EXPECT_EQ (allocations.load(), 0);
    }
}
