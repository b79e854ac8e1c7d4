// Scratch folder of the running test process (test binaries only): ctest runs every test program as
// several processes at once (gtest shards of about 60 tests each), so each process writes its fixtures
// into a folder of its own, <build>/test-tmp/<pid>, made on first use and removed when the process
// ends. The tests of one process run one after another in that folder, so a file one test leaves is
// still there for the tests after it: each test names its files after itself. PX_TEST_TMP expands to it.
#pragma once

const char* PxTestTmpDir();
