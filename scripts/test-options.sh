# Sourced by run-tests.sh and run-loaded-tests.sh: how the sanitizer build is configured and run,
# so both scripts test the same thing.
#
# The host tests (label "host") load the sanitizer-built bundles into JUCE's VST3 host. They run
# apart, with LeakSanitizer's walk of thread-local storage off: with the libraries the bundles
# bring in, that walk reads a stale entry and breaks off the check at exit. Blocks only such
# storage points to then read as lost; lsan-host-suppressions.txt names the system libraries'
# ones. One host test stays out: it measures the resident size over twenty window openings, which
# AddressSanitizer's quarantine of freed blocks makes meaningless; its leaks are checked by the
# others that open the same window.
orvantis_sanitizer_configure=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
    "-DORVANTIS_SANITIZERS=address;undefined" -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=OFF)
orvantis_release_configure=(-G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANTIS_BUILD_TESTS=ON -DORVANTIS_BUILD_BENCHMARKS=ON)
asan_options="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:strict_string_checks=1"
ubsan_options="print_stacktrace=1:halt_on_error=1"
lsan_options="suppressions=$PWD/tests/sanitizers/lsan-suppressions.txt"
lsan_host_options="suppressions=$PWD/tests/sanitizers/lsan-host-suppressions.txt:use_tls=0"
host_sanitizer_exclusions='^MasterEditorWindow\.OpeningAndClosingTwentyTimesLeavesNothingBehind$'
