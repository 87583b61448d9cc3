#pragma once

// How the program talks to the display, decided before the application
// object exists; the program and its benchmarks start the same way.
namespace DisplaySetup {

// Before the application object: display options, and the font configuration
// starts loading beside the connection to the display.
void Prepare();
// Before the first window measures text: waits for what Prepare() started.
void Ready();

}
