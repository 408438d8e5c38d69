// The sanitizer runtimes' defaults in every instrumented test and fuzz driver, however it is started (CTest,
// by hand, under a debugger): a test discovered by gtest_discover_tests gets only one value per property, too
// few for these variables. An ASAN_OPTIONS, UBSAN_OPTIONS, LSAN_OPTIONS or TSAN_OPTIONS of the environment
// still wins. Built without instrumentation: the runtimes call these before they are set up.
extern "C" {
__attribute__((visibility("default"))) const char* __asan_default_options() {
    return SR_ASAN_OPTIONS;
}
__attribute__((visibility("default"))) const char* __ubsan_default_options() {
    return SR_UBSAN_OPTIONS;
}
__attribute__((visibility("default"))) const char* __lsan_default_options() {
    return SR_LSAN_OPTIONS;
}
__attribute__((visibility("default"))) const char* __tsan_default_options() {
    return SR_TSAN_OPTIONS;
}
}
