#pragma once

#include "ClassHalvo.h"
#include "FakeConnection.h"
#include "FakeMessageBoxService.h"

#include <QMap>
#include <QStringList>
#include <QTemporaryDir>

// A model over a small presets file built here, a recording connection and
// answered message boxes. Presets of the range parameters: Min Range 600,
// Max Range 24000, Near Distance 1200, Far Distance 18000 (hundredths of an inch).
class SetupFixture
{
public:
    static constexpr qint32 PresetMinRange = 600;
    static constexpr qint32 PresetMaxRange = 24000;
    static constexpr qint32 PresetNear = 1200;
    static constexpr qint32 PresetFar = 18000;
    // Values the model starts with: none equals what the tests write.
    static constexpr qint32 StartMinRange = 1000;
    static constexpr qint32 StartMaxRange = 15000;

    explicit SetupFixture(bool Online = true);

    // The single writes sent so far, as "parameter=value" (the 16-bit image
    // read back unsigned), in order.
    QStringList Writes() const;

    QTemporaryDir Dir;
    FakeConnection Conn;
    ClassHalvo Halvo{Conn};
    ScopedFakeMessageBoxes Boxes;
    bool Loaded = false;
};
