#pragma once

class QIODevice;

// The numbers of a compiled help file that chmlib divides, allocates and
// copies by without checking them: the headers, the directory chunks, the
// place and size of every object, and the tables of the compressed section.
// A file is handed to chmlib only when all of them agree with each other and
// with the file's size.
namespace ChmLayout {
bool IsSound(QIODevice& File);
}
