#!/usr/bin/env bash
# The two things a newcomer runs:
#   tools/dev.sh demo   installs what is missing, builds the VST3 and renders a demo through it
#   tools/dev.sh test   installs what is missing, builds everything and runs every test
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$here"

packages=(
    juce-modules-source cmake ninja-build pkg-config g++ git
    libgtest-dev libgmock-dev libbenchmark-dev libsodium-dev libexpat1-dev libcurl4-openssl-dev nlohmann-json3-dev
    xvfb xauth matchbox-window-manager libxtst-dev clang-14 libclang-rt-14-dev
    ardour
)

install_packages()
{
    local missing=()
    for p in "${packages[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    # The fonts come from the npm registry; a machine may already have Node.js from elsewhere.
    command -v npm >/dev/null || missing+=(nodejs npm)
    [[ ${#missing[@]} -eq 0 ]] && return 0

    echo "dev.sh: installing ${missing[*]}"
    local sudo=()
    [[ $(id -u) -ne 0 ]] && sudo=(sudo)
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
    "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}" \
        </dev/null
}

jobs="$(nproc)"

configure_and_build()
{
    local dir="$1" type="$2"
    shift 2
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE="$type" "$@"
    cmake --build "$dir" --parallel "$jobs"
}

case "${1:-}" in
    demo)
        install_packages
        tools/fetch-fonts.sh
        configure_and_build build-release Release -DHLVD_BUILD_TESTS=OFF
        bundle="build-release/HalvaneDropout_artefacts/Release/VST3/Halvane Dropout Effect.vst3"
        mkdir -p out
        build-release/hlvd-host info "$bundle"
        build-release/hlvd-host render "$bundle" --demo-seconds 16 --bpm 120 \
            --param chance=60 --param length=160 --param type=Stutter --param grid=1/8 --note 10:2 \
            -o out/halvane-demo.wav
        echo "dev.sh: the demo render is at $here/out/halvane-demo.wav"
        ;;
    test)
        install_packages
        tools/fetch-fonts.sh
        configure_and_build build-ci Debug -DHLVD_BUILD_BENCH=ON

        # --- ThreadSanitizer step -------------------------------------------------------------
        # A host thread restores state and loads programs while the editor works the undo history,
        # A/B and MIDI learn; the window opens and closes while audio and automation run on other
        # threads; and update workers are stopped and left behind while they fetch and download.
        # Builds only plugin_tests, editor_tests and update_tests with gcc's TSan and fails on any
        # report. Address randomisation is turned off for the run: TSan's fixed memory layout can
        # clash with the high-entropy randomisation of newer kernels.
        cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHLVD_SANITIZE=thread
        cmake --build build-tsan --target plugin_tests editor_tests update_tests --parallel "$jobs"
        TSAN_OPTIONS="halt_on_error=1 exitcode=66" setarch "$(uname -m)" -R \
            build-tsan/plugin_tests --gtest_filter='Concurrency.*'
        # Windowless, on a display name no server can have: with DISPLAY unset JUCE reaches for :0,
        # which another program's X server may hold and take away mid-run.
        DISPLAY=:hlvd-headless TSAN_OPTIONS="halt_on_error=1 exitcode=66" setarch "$(uname -m)" -R \
            build-tsan/editor_tests --gtest_filter='EditorConcurrency.*'
        DISPLAY=:hlvd-headless TSAN_OPTIONS="halt_on_error=1 exitcode=66" setarch "$(uname -m)" -R \
            build-tsan/update_tests --gtest_filter='UpdateWorkers.*:UpdateFlow.*:Connection.Cancel*'
        # ---------------------------------------------------------------------------------------

        # --- UndefinedBehaviorSanitizer step ----------------------------------------------------
        # A host's values are outside input: a sample position at the end of the 64-bit range must
        # not overflow. The DSP layer alone (no GUI modules), with gcc's UBSan stopping at the
        # first report.
        cmake -S . -B build-ubsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHLVD_SANITIZE=undefined \
            -DHLVD_BUILD_PLUGIN=OFF -DCMAKE_CXX_FLAGS=-fno-sanitize-recover=undefined
        cmake --build build-ubsan --target dsp_tests --parallel "$jobs"
        UBSAN_OPTIONS="print_stacktrace=1" build-ubsan/dsp_tests
        # ---------------------------------------------------------------------------------------

        # In CI the DAW test and the tests that hide libcurl in a mount namespace must run, never skip.
        [[ -n "${CI:-}" ]] && export HLVD_REQUIRE_ARDOUR=1 HLVD_REQUIRE_NAMESPACES=1
        # Editor tests open windows: give them a display with a window manager.
        if [[ -z "${DISPLAY:-}" ]]; then
            exec xvfb-run -a -s "-screen 0 1920x1080x24" tools/ci-ctest.sh build-ci
        fi
        exec tools/ci-ctest.sh build-ci
        ;;
    *)
        echo "usage: tools/dev.sh demo|test" >&2
        exit 2
        ;;
esac
