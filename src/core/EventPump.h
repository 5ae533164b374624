#pragma once

// Keeps the windows alive inside long loops. The loops call this per found file and per copied
// chunk; processing events costs far more than either, so it happens at most once per 10 ms.

void PumpEvents();
