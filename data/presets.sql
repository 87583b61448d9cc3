-- Parameter definitions shipped as Presets.fil (built with: sqlite3 -bail Presets.fil ".read presets.sql").
-- Never edit Presets.fil itself; change this file and rebuild. tests/model/tst_Presets.cpp checks the rules below.
--
-- "Parameters": the row at position p (counting from 0, rowid order) defines parameter p.
--   Min, Max, Preset, Value  raw register values (32-bit); Value is the model's starting value.
--   ReadOnly, Signed         0 or 1; Signed = the register holds a signed 16-bit number.
--   Name                     at most 40 characters (parameter files keep 40).
--   Units                    a row of "Units"; DecimalPlaces 0 to 3.
-- "Units": the row at position r holds the texts of unit code r.
--   Suffix codes 1, 3, 4, 12: text 0 is appended to the number and may be typed after it (one character).
--   Enumeration codes 2, 5 to 11, 13: the value picks the text, so such parameters keep Min 0 and Max <= 5.
--   Any other code (0): the number alone. Text 0 of code 10 is the user-units label of parameter files.
--
-- Roles the program relies on:
--   1 store settings (write 1)            3 unit command (1 factory defaults, 99 boot loader)
--   6, 7, 8, 9, 11 version data (About)   12 parameter count (the number of rows read)
--   18, 19 Teach and Ext Clk In inputs    20 clock source             23 clock output test
--   21, 22 transmit delay low/high words, no decimals
--   24 Min Range, 25 Max Range, 28 Near Distance, 29 Far Distance, 32 actual distance,
--   33 Core Diameter, 34 Max Diameter, 56 to 59 relay thresholds: hundredths of an inch, 2 decimals
--   36 Near Voltage, 37 Far Voltage, 46 output voltage, 48 analog input: hundredths of a volt, 2 decimals
--   38 echo status (1 = echo)             39 operating mode (0 manual, 1 distance, 2 diameter)
--   40 manual output and 81 to 90 output calibration: DAC counts 0 to 4095 for 0 to 10 V, no decimals
--   54, 55 relay tests                    60, 61 relay states
--   65 slave address, 66 baud index, 67 parity/stop index, 68 addressing mode (register = parameter - mode)
--   69 identification: 0x5555 (21845), so register 69 reads 0x5555 when parameter p is register p
-- Presets and starting values keep the distance rules: Min Range + 1.06" <= Near Distance <= Far Distance
-- <= Max Range, Core Diameter < Max Diameter.

CREATE TABLE "Units" (
  "UnitText0" TEXT,
  "UnitText1" TEXT,
  "UnitText2" TEXT,
  "UnitText3" TEXT,
  "UnitText4" TEXT
);

INSERT INTO "Units" ("UnitText0", "UnitText1", "UnitText2", "UnitText3", "UnitText4") VALUES
  (NULL,          NULL,          NULL,          NULL,    NULL),     --  0 plain number
  ('"',           NULL,          NULL,          NULL,    NULL),     --  1 inches (suffix)
  ('Off',         'On',          NULL,          NULL,    NULL),     --  2 off/on
  ('V',           NULL,          NULL,          NULL,    NULL),     --  3 volts (suffix)
  ('%',           NULL,          NULL,          NULL,    NULL),     --  4 percent (suffix)
  ('Manual',      'Distance',    'Diameter',    NULL,    NULL),     --  5 operating mode
  ('2400',        '4800',        '9600',        '19200', '38400'),  --  6 baud index
  ('N1',          'N2',          'E1',          'O1',    NULL),     --  7 parity/stop index
  ('No Echo',     'Echo',        NULL,          NULL,    NULL),     --  8 echo status
  ('Internal',    'External',    NULL,          NULL,    NULL),     --  9 clock source
  ('Inches',      NULL,          NULL,          NULL,    NULL),     -- 10 user units
  ('Register = Parameter', 'Register = Parameter - 1', NULL, NULL, NULL), -- 11 addressing mode
  ('s',           NULL,          NULL,          NULL,    NULL),     -- 12 seconds (suffix)
  ('Hold Last',   'Go to Min',   'Go to Max',   NULL,    NULL);     -- 13 output on echo loss

CREATE TABLE "Parameters" (
  "Min" INTEGER NOT NULL,
  "Max" INTEGER NOT NULL,
  "Preset" INTEGER NOT NULL,
  "Value" INTEGER NOT NULL,
  "ReadOnly" INTEGER NOT NULL,
  "Signed" INTEGER NOT NULL,
  "Name" TEXT NOT NULL,
  "Units" INTEGER NOT NULL,
  "DecimalPlaces" INTEGER NOT NULL
);

INSERT INTO "Parameters" ("Min", "Max", "Preset", "Value", "ReadOnly", "Signed", "Name", "Units", "DecimalPlaces") VALUES
--  Min     Max     Preset  Value   RO Sg  Name                          Units DP    --  p
  (0,      0,      0,      0,      1, 0, '(Not Used)',                   0,  0),  --  0
  (0,      1,      0,      0,      0, 0, 'Save Changes',                 0,  0),  --  1
  (0,      65535,  410,    410,    1, 0, 'Model Number',                 0,  0),  --  2
  (0,      99,     0,      0,      0, 0, 'Command',                      0,  0),  --  3
  (0,      65535,  0,      0,      1, 0, 'Serial Number High',           0,  0),  --  4
  (0,      65535,  0,      0,      1, 0, 'Serial Number Low',            0,  0),  --  5
  (0,      65535,  2525,   2525,   1, 0, 'Processor ID',                 0,  0),  --  6
  (0,      65535,  1,      1,      1, 0, 'Processor Revision',           0,  0),  --  7
  (0,      65535,  107,    107,    1, 0, 'Firmware Version',             0,  2),  --  8
  (0,      65535,  100,    100,    1, 0, 'Boot Version',                 0,  2),  --  9
  (0,      0,      0,      0,      1, 0, 'Distance Units',               10, 0),  -- 10
  (0,      65535,  3,      3,      1, 0, 'PCB Revision',                 0,  0),  -- 11
  (13,     32767,  91,     91,     1, 0, 'Parameter Count',              0,  0),  -- 12
  (0,      65535,  40,     40,     1, 0, 'Transducer Frequency (kHz)',   0,  0),  -- 13
  (-400,   1500,   700,    700,    1, 1, 'Temperature (F)',              0,  1),  -- 14
  (0,      1,      1,      1,      0, 0, 'Temperature Compensation',     2,  0),  -- 15
  (0,      100,    50,     50,     0, 0, 'Sensitivity',                  4,  0),  -- 16
  (1,      100,    10,     10,     0, 0, 'Samples Averaged',             0,  0),  -- 17
  (0,      1,      0,      0,      1, 0, 'Teach Input',                  2,  0),  -- 18
  (0,      1,      0,      0,      1, 0, 'Ext Clk In',                   2,  0),  -- 19
  (0,      1,      0,      0,      1, 0, 'Clock Source',                 9,  0),  -- 20
  (0,      65535,  0,      0,      0, 0, 'Transmit Delay Low',           0,  0),  -- 21
  (0,      65535,  0,      0,      0, 0, 'Transmit Delay High',          0,  0),  -- 22
  (0,      1,      0,      0,      0, 0, 'Clock Out Test',               2,  0),  -- 23
  (600,    42000,  600,    600,    0, 0, 'Min Range',                    1,  2),  -- 24
  (600,    42000,  42000,  42000,  0, 0, 'Max Range',                    1,  2),  -- 25
  (1,      600,    20,     20,     0, 0, 'Echo Loss Time',               12, 1),  -- 26
  (1,      100,    10,     10,     0, 0, 'Response Time',                12, 1),  -- 27
  (600,    42000,  1200,   1200,   0, 0, 'Near Distance',                1,  2),  -- 28
  (600,    42000,  41500,  41500,  0, 0, 'Far Distance',                 1,  2),  -- 29
  (-1000,  1000,   0,      0,      0, 1, 'Distance Offset',              1,  2),  -- 30
  (0,      10000,  500,    500,    0, 0, 'Filter Window',                1,  2),  -- 31
  (0,      65535,  0,      0,      1, 0, 'Actual Distance',              1,  2),  -- 32
  (0,      20000,  300,    300,    0, 0, 'Core Diameter',                1,  2),  -- 33
  (0,      20000,  3000,   3000,   0, 0, 'Max Diameter',                 1,  2),  -- 34
  (0,      65535,  0,      0,      1, 0, 'Actual Diameter',              1,  2),  -- 35
  (0,      1000,   0,      0,      0, 0, 'Near Voltage',                 3,  2),  -- 36
  (0,      1000,   1000,   1000,   0, 0, 'Far Voltage',                  3,  2),  -- 37
  (0,      1,      0,      0,      1, 0, 'Echo Status',                  8,  0),  -- 38
  (0,      2,      1,      1,      0, 0, 'Operating Mode',               5,  0),  -- 39
  (0,      4095,   0,      0,      0, 0, 'Manual Output',                0,  0),  -- 40
  (0,      2,      0,      0,      0, 0, 'Output On Echo Loss',          13, 0),  -- 41
  (0,      100,    5,      5,      0, 0, 'Output Damping',               12, 1),  -- 42
  (0,      1000,   0,      0,      0, 0, 'Output Low Clamp',             3,  2),  -- 43
  (0,      1000,   1000,   1000,   0, 0, 'Output High Clamp',            3,  2),  -- 44
  (-100,   100,    0,      0,      0, 1, 'Output Trim',                  3,  2),  -- 45
  (0,      1000,   0,      0,      1, 0, 'Output Voltage',               3,  2),  -- 46
  (0,      4095,   0,      0,      1, 0, 'Output DAC Value',             0,  0),  -- 47
  (0,      1000,   0,      0,      1, 0, 'Analog Input Voltage',         3,  2),  -- 48
  (0,      600,    0,      0,      0, 0, 'Relay 1 Delay',                12, 1),  -- 49
  (0,      600,    0,      0,      0, 0, 'Relay 2 Delay',                12, 1),  -- 50
  (0,      1,      1,      1,      0, 0, 'Relay 1 Enable',               2,  0),  -- 51
  (0,      1,      1,      1,      0, 0, 'Relay 2 Enable',               2,  0),  -- 52
  (0,      1,      0,      0,      0, 0, 'Relay Fail-Safe',              2,  0),  -- 53
  (0,      1,      0,      0,      0, 0, 'Relay 1 Test',                 2,  0),  -- 54
  (0,      1,      0,      0,      0, 0, 'Relay 2 Test',                 2,  0),  -- 55
  (600,    42000,  10000,  10000,  0, 0, 'Relay 1 On',                   1,  2),  -- 56
  (600,    42000,  30000,  30000,  0, 0, 'Relay 2 On',                   1,  2),  -- 57
  (600,    42000,  12000,  12000,  0, 0, 'Relay 1 Off',                  1,  2),  -- 58
  (600,    42000,  32000,  32000,  0, 0, 'Relay 2 Off',                  1,  2),  -- 59
  (0,      1,      0,      0,      1, 0, 'Relay 1 State',                2,  0),  -- 60
  (0,      1,      0,      0,      1, 0, 'Relay 2 State',                2,  0),  -- 61
  (0,      100,    0,      0,      1, 0, 'Echo Strength',                4,  0),  -- 62
  (0,      100,    0,      0,      1, 0, 'Noise Level',                  4,  0),  -- 63
  (0,      255,    0,      0,      1, 0, 'Receiver Gain',                0,  0),  -- 64
  (1,      247,    1,      1,      0, 0, 'Modbus Address',               0,  0),  -- 65
  (0,      4,      4,      4,      0, 0, 'Baud Rate',                    6,  0),  -- 66
  (0,      3,      1,      1,      0, 0, 'Parity/Stop Bits',             7,  0),  -- 67
  (0,      1,      1,      1,      0, 0, 'Addressing Mode',              11, 0),  -- 68
  (21845,  21845,  21845,  21845,  1, 0, 'Unit Identification',          0,  0),  -- 69
  (0,      65535,  0,      0,      1, 0, 'Operating Hours',              0,  0),  -- 70
  (0,      65535,  0,      0,      1, 0, 'Power Cycles',                 0,  0),  -- 71
  (0,      255,    0,      0,      1, 0, 'Last Error Code',              0,  0),  -- 72
  (0,      65535,  0,      0,      1, 0, 'Error Count',                  0,  0),  -- 73
  (0,      400,    240,    240,    1, 0, 'Supply Voltage',               3,  1),  -- 74
  (-400,   1500,   700,    700,    1, 1, 'Internal Temperature (F)',     0,  1),  -- 75
  (0,      65535,  1130,   1130,   1, 0, 'Speed of Sound (ft/s)',        0,  0),  -- 76
  (600,    42000,  1200,   1200,   0, 0, 'Teach Distance',               1,  2),  -- 77
  (0,      1,      0,      0,      0, 0, 'Teach Input Enable',           2,  0),  -- 78
  (1,      100,    10,     10,     0, 0, 'Clock Input Timeout',          12, 1),  -- 79
  (1,      16,     8,      8,      0, 0, 'Transmit Pulses',              0,  0),  -- 80
  (0,      4095,   410,    410,    0, 0, 'Output Cal 1 V',               0,  0),  -- 81
  (0,      4095,   819,    819,    0, 0, 'Output Cal 2 V',               0,  0),  -- 82
  (0,      4095,   1229,   1229,   0, 0, 'Output Cal 3 V',               0,  0),  -- 83
  (0,      4095,   1638,   1638,   0, 0, 'Output Cal 4 V',               0,  0),  -- 84
  (0,      4095,   2048,   2048,   0, 0, 'Output Cal 5 V',               0,  0),  -- 85
  (0,      4095,   2457,   2457,   0, 0, 'Output Cal 6 V',               0,  0),  -- 86
  (0,      4095,   2867,   2867,   0, 0, 'Output Cal 7 V',               0,  0),  -- 87
  (0,      4095,   3276,   3276,   0, 0, 'Output Cal 8 V',               0,  0),  -- 88
  (0,      4095,   3686,   3686,   0, 0, 'Output Cal 9 V',               0,  0),  -- 89
  (0,      4095,   4095,   4095,   0, 0, 'Output Cal 10 V',              0,  0);  -- 90
