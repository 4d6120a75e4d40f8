#pragma once
// Identifies the framework build that a plug-in loaded.
const char* CanvoraVersionString();
