#pragma once

// The YouTube trimmer card's report: the chosen range in whole seconds and
// whether it is usable (computed whether or not trimming is on).
struct YouTubeTrimSettings
{
    bool enabled = false;
    int startSeconds = 0;
    int endSeconds = 0;
    bool isValid = false;

    friend bool operator==(const YouTubeTrimSettings &, const YouTubeTrimSettings &) = default;
};
