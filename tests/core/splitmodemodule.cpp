// Stands for the host's cloud-service library in the tests: it answers "SplitModeEnabled" with
// the environment's MARLO_TEST_SPLIT_MODE.
#include <cstdlib>

extern "C" __attribute__((visibility("default"))) int SplitModeEnabled()
{
    const char *value = std::getenv("MARLO_TEST_SPLIT_MODE");
    return value && value[0] == '1' ? 1 : 0;
}
