#include "engine/CalibrationCache.h"

#include <map>
#include <mutex>

namespace hlvd
{
namespace
{
// A host names a handful of rates; a bound keeps a host that names new ones for ever from growing
// the store without end (past it, each prepare at a new rate measures again).
constexpr size_t largestStore = 32;

struct Store
{
    std::mutex lock;
    std::map<double, NoiseCalibration> byRate;
    int measurements = 0;
};

Store& store()
{
    static Store instance;
    return instance;
}
} // namespace

std::optional<NoiseCalibration> CalibrationCache::find (double sampleRate)
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    const auto found = s.byRate.find (sampleRate);
    if (found == s.byRate.end())
        return std::nullopt;
    return found->second;
}

void CalibrationCache::keep (double sampleRate, const NoiseCalibration& calibration)
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    ++s.measurements;
    if (s.byRate.size() < largestStore)
        s.byRate.emplace (sampleRate, calibration);
}

int CalibrationCache::measurements()
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    return s.measurements;
}

void CalibrationCache::forget()
{
    auto& s = store();
    const std::lock_guard<std::mutex> hold (s.lock);
    s.byRate.clear();
}

} // namespace hlvd
