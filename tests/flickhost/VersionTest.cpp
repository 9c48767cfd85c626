// flickhost --version: the release's version, on stdout, with success.
#include "HostRun.h"

#include <gtest/gtest.h>

TEST(Version, PrintsTheReleaseVersionAlone)
{
    const HostRun run = runFlickhost({"--version"});
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_EQ(run.output, "flickhost 1.0.1\n");
}
