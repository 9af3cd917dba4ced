// Template part of the test helpers.
#pragma once

#include <cstdio>

#include <gtest/gtest.h>

// Flushes both streams before and after fn, so that text buffered earlier stays out and fn's own
// text is caught.
template <typename F>
Captured capture(F fn)
{
    fflush(stdout);
    fflush(stderr);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    fn();
    fflush(stdout);
    fflush(stderr);
    Captured c;
    c.out = testing::internal::GetCapturedStdout();
    c.err = testing::internal::GetCapturedStderr();
    return c;
}
