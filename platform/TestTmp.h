// Scratch folder of the running test process (test binaries only): ctest runs tests in parallel, one
// process each, so every process writes its fixtures into a folder of its own. PX_TEST_TMP expands to it.
#pragma once

const char* PxTestTmpDir();
