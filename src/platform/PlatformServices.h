#pragma once

// The windowed program's message boxes, file dialogs, URL opener and program
// starter, installed behind the services' interfaces once, before the first
// window opens.
namespace PlatformServices {

void Install();

}
