#pragma once

// The windowed program's message boxes, file dialogs and URL opener, installed
// behind the model's interfaces once, before the first window opens.
namespace PlatformServices {

void Install();

}
