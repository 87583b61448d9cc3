#pragma once

#include "RegionFile.h"

#include <QString>

// Intel HEX firmware images to and from the region files.
namespace HexFileAccess {

enum Result : int {
    HexValid = 1,
    HexNoLines = -1,
    HexNotPadded = -2,     // a data record that does not fit its 16-byte lines
    HexBadRecord = -3,     // checksum does not add up, short record, non-hex digit
    HexBadLineStart = -4,
    HexNoEndRecord = -5,
    HexUnreadable = -6,
    HexRegionFileError = -7, // a region file cannot be written, or holds a broken line
    HexCannotWrite = -8,     // the HEX file cannot be written
    HexTooLarge = -9,        // far larger than any image for the unit; not read
};

// One of the codes above; 1 when valid up to and including the end record.
int ValidateHexFile(const QString& FileName);

// The HEX import into the four region files: 1, or the check's negative code
// with the region files untouched, or HexRegionFileError.
int ConvertHexToMcp(const QString& FileName, const RegionFileSet& Files);

// The HEX export of the four region files. A missing region file counts as an
// empty region. 1, HexRegionFileError or HexCannotWrite; on failure no HEX
// file is left half-written.
int ConvertMcpToHex(const QString& FileName, const RegionFileSet& Files);

// Program memory and EEPROM only, EEPROM at 0x2100, no extended addresses.
int ConvertHexToMcpTwoRegion(const QString& FileName, const RegionFileSet& Files);
int ConvertMcpToHexTwoRegion(const QString& FileName, const RegionFileSet& Files);

// By the HexLayout setting: 1 the four-region functions, else the two-region ones.
int ConvertHexToMcp(int HexLayout, const QString& FileName, const RegionFileSet& Files);
int ConvertMcpToHex(int HexLayout, const QString& FileName, const RegionFileSet& Files);
}
