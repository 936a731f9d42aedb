#pragma once
// Facts about the build: its date and time, its id and the version-control stamp.

// The build's date and time, "Mmm dd yyyy hh:mm:ss" (20 characters).
extern const char s_sTimeStamp[];
// The build id: HHMMSS of the build time as a decimal number with its lowest bit set.
extern unsigned int s_nBuildId;

// The build's date and time text.
const char* cGetBuildDateTime();
// The 40 characters after the "VCSBuildInfo:" label: blanks unless the build process stamped them.
const char* cGetBuildInfo();
// The build id of an "hh:mm:ss" time text (0 for a text that is not one).
unsigned int cBuildIdFromTime(const char* time);
