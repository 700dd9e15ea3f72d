#include "engine/DropoutEngine.h"

#include <gtest/gtest.h>

TEST (DropoutEngine, PrepareClampsItsArguments)
{
    DropoutEngine engine;
    engine.prepare (48000.0, 0, 7);
    EXPECT_EQ (engine.getMaxBlock(), 1);
    EXPECT_EQ (engine.getNumChannels(), 2);
}
