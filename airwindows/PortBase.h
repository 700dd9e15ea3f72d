#pragma once

#include "airwindows/AudioEffectX.h"
#include "airwindows/PortConventions.h"

namespace brevmoor::airwindows
{

/** The base of a port whose parameters are plain 0..1 fields listed in its `fields` table:
    setting, reading and naming them all go through that table. */
template <typename Port>
class PortBase : public AudioEffectX
{
public:
    using AudioEffectX::AudioEffectX;

    void setParameter (int index, float value) override
    {
        detail::setField (static_cast<Port&> (*this), Port::fields, index, value);
    }

    float getParameter (int index) override
    {
        return detail::getField (static_cast<const Port&> (*this), Port::fields, index);
    }

    void getParameterName (int index, char* text) override
    {
        detail::writeFieldName (Port::fields, index, text);
    }
};

} // namespace brevmoor::airwindows
