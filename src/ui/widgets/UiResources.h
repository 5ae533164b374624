#pragma once

// The pictures compiled into the ui library. A static library's resources are only registered
// when asked for, so every user of a resource path calls this first; repeated calls are free.
void InitUiResources();
