#include "platform/test_environment.h"

#include <QtGlobal>

bool isTestEnvironment()
{
    return qEnvironmentVariableIsSet("VELMO_TEST_MODE");
}
