#pragma once

#include <QtGlobal>

// The unit's vocabulary: the parameters the program gives a role, the values it
// writes to them and the screen scale of window geometry. Each number is
// declared here once; the rest of the program uses the name.
namespace UnitParams {

// Parameters by number; each name follows the presets' "Name" of that row.
inline constexpr int ParamSaveChanges = 1;
inline constexpr int ParamCommand = 3;
inline constexpr int ParamProcessorId = 6;
inline constexpr int ParamProcessorRevision = 7;
inline constexpr int ParamFirmwareVersion = 8;
inline constexpr int ParamBootVersion = 9;
inline constexpr int ParamPcbRevision = 11;
inline constexpr int ParamParameterCount = 12;
inline constexpr int ParamTeachInput = 18;
inline constexpr int ParamExtClkIn = 19;
inline constexpr int ParamClockSource = 20;
inline constexpr int ParamTransmitDelayLow = 21;
inline constexpr int ParamTransmitDelayHigh = 22;
inline constexpr int ParamClockOutTest = 23;
inline constexpr int ParamMinRange = 24;
inline constexpr int ParamMaxRange = 25;
inline constexpr int ParamNearDistance = 28;
inline constexpr int ParamFarDistance = 29;
inline constexpr int ParamActualDistance = 32;
inline constexpr int ParamCoreDiameter = 33;
inline constexpr int ParamMaxDiameter = 34;
inline constexpr int ParamNearVoltage = 36;
inline constexpr int ParamFarVoltage = 37;
inline constexpr int ParamEchoStatus = 38;
inline constexpr int ParamMode = 39;
inline constexpr int ParamManualOutput = 40;
inline constexpr int ParamOutputVoltage = 46;
inline constexpr int ParamInputVoltage = 48;
inline constexpr int ParamRelay1Test = 54;
inline constexpr int ParamRelay1On = 56;  // then Relay 2 On, Relay 1 Off, Relay 2 Off
inline constexpr int ParamRelay1State = 60;
inline constexpr int ParamModbusAddress = 65;
inline constexpr int ParamBaudRate = 66;
inline constexpr int ParamParityStopBits = 67;
inline constexpr int ParamAddressingMode = 68;
inline constexpr int ParamUnitIdentification = 69;
inline constexpr int ParamFirstOutputCal = 81;  // 81 to 90 are entered as raw value or volts
inline constexpr int ParamLastOutputCal = 90;

// Value of ParamSaveChanges: the unit stores its settings.
inline constexpr qint32 SaveChangesStore = 1;

// Values of ParamCommand.
inline constexpr qint32 CommandReinitialize = 1;
inline constexpr qint32 CommandBootloader = 99;

// Values of ParamMode.
inline constexpr qint32 ModeManual = 0;
inline constexpr qint32 ModeDistance = 1;
inline constexpr qint32 ModeDiameter = 2;

// Unit codes, by how a value of the code shows: the number with the unit's
// text 0 after it, the unit's text picked by the value, or the number alone.
inline constexpr int UnitCodeUserUnits = 10;  // its text 0 is the user-units label
constexpr bool IsUnitSuffixCode(int Unit)
{
    return Unit == 1 || Unit == 3 || Unit == 4 || Unit == 12;
}
constexpr bool IsUnitEnumerationCode(int Unit)
{
    return Unit == 2 || (Unit >= 5 && Unit <= 11) || Unit == 13;
}
// The parameter list types only the codes it knows as numbers; any other code,
// one the texts do not know included, is chosen from a drop-down.
constexpr bool IsUnitDropDownCode(int Unit)
{
    return Unit != 0 && !IsUnitSuffixCode(Unit);
}

// Window geometry is kept in twips; the screen has 15 of them to a pixel.
inline constexpr int TwipsPerPixel = 15;

} // namespace UnitParams
