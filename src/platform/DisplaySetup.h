#pragma once

// How the program talks to the display, decided before the application
// object exists; the program and its benchmarks start the same way.
namespace DisplaySetup {

void Prepare();

}
