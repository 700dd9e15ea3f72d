#pragma once

// The hosting library behind hlvd-host and the host-level tests.
#include "tools/hlvd-host/CommandLine.h"
#include "tools/hlvd-host/DemoSignal.h"
#include "tools/hlvd-host/EditorWindow.h"
#include "tools/hlvd-host/HostPlayHead.h"
#include "tools/hlvd-host/LiveAudio.h"
#include "tools/hlvd-host/PluginLoader.h"
#include "tools/hlvd-host/PluginParameters.h"
#include "tools/hlvd-host/PluginReport.h"
#include "tools/hlvd-host/Renderer.h"
#include "tools/hlvd-host/Screenshot.h"
#include "tools/hlvd-host/StateChangeWatch.h"
#include "tools/hlvd-host/StateRoundTrip.h"
#include "tools/hlvd-host/TemporaryHome.h"
#include "tools/hlvd-host/VirtualDisplay.h"
#include "tools/hlvd-host/WavFiles.h"
#include "tools/hlvd-host/XDisplay.h"
