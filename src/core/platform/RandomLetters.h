#pragma once

// Random names from the system's random source: temporary file names that must not collide,
// words a user is asked to type back.

#include <QString>

// `count` letters drawn uniformly from A..Z.
QString RandomLetters(int count);
