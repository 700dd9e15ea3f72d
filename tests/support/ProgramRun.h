#pragma once

#include <juce_core/juce_core.h>

namespace hlvdtest
{
/** How a program run by a test ended: its exit code (-1 when it could not start or did not end in
    time) and what it wrote to its output and errors. */
struct ProgramRun
{
    int exitCode = -1;
    juce::String output;
};

/** Runs `command` (a program and its arguments, no shell) to its end. */
inline ProgramRun runProgram (const juce::StringArray& command, int timeoutMs = 120000)
{
    ProgramRun run;
    juce::ChildProcess child;
    if (!child.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
    {
        run.output = command[0] + " could not be started";
        return run;
    }
    run.output = child.readAllProcessOutput();
    if (child.waitForProcessToFinish (timeoutMs))
        run.exitCode = (int) child.getExitCode();
    return run;
}
} // namespace hlvdtest
