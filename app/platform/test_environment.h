#pragma once

// True when the test-mode variable VELMO_TEST_MODE is present (even empty):
// window calls, system queries, system notifications and the realtime channel
// are then skipped, and the installed version comes from the working folder.
bool isTestEnvironment();
