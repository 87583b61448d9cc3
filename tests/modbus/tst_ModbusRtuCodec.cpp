/*
 * Checks the Modbus RTU codec against byte-exact frames: the CRC-16 and where it goes, the
 * encoding of read, single-write and multi-write requests, the judging of a received buffer
 * against the request that caused it, and the mapping of exception codes to the program's error
 * codes. Each test is data-driven: a _data slot fills rows, and the slot of the same name fetches
 * and checks them. The helpers in the anonymous namespace build Request values, and the
 * AssessReply rows pair one request with a buffer as it might stand part-way through reception.
 */
#include "ModbusRtuCodec.h"

#include <QTest>

using namespace ModbusRtuCodec;

// Request is used as a QTest column type, which needs it registered as a metatype.
Q_DECLARE_METATYPE(ModbusRtuCodec::Request)

namespace {

// Hex may be written with spaces for readability; they are stripped before decoding, so "01 03"
// gives the two bytes 0x01 0x03.
QByteArray Hex(const char* Text)
{
    return QByteArray::fromHex(QByteArray(Text).replace(' ', ""));
}

// Builds a function 3 request; the write helpers start from it and then change the function code
// and the values.
Request Read(quint8 Slave, quint16 Address, quint16 Quantity)
{
    Request R;
    R.Slave = Slave;
    R.FunctionCode = ReadHoldingRegisters;
    R.Address = Address;
    R.Quantity = Quantity;
    return R;
}

Request WriteOne(quint8 Slave, quint16 Address, quint16 Value)
{
    // A single write carries Quantity 1 and exactly one value.
    Request R = Read(Slave, Address, 1);
    R.FunctionCode = WriteSingleRegister;
    R.Values = {Value};
    return R;
}

Request WriteBlock(quint8 Slave, quint16 Address, const QList<quint16>& Values)
{
    // The quantity follows the number of values, so {0x000A, 0x0102} gives 2, and the encoder then
    // writes a byte count of 4.
    Request R = Read(Slave, Address, static_cast<quint16>(Values.size()));
    R.FunctionCode = WriteMultipleRegisters;
    R.Values = Values;
    return R;
}

}

class TestModbusRtuCodec : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void Crc16_data()
    {
        QTest::addColumn<QByteArray>("Bytes");
        QTest::addColumn<int>("Crc");
        // 0x4B37 is the usual check value of this CRC for the nine ASCII digits; empty input
        // leaves the starting value 0xFFFF.
        QTest::newRow("check string") << QByteArray("123456789") << 0x4B37;
        QTest::newRow("empty") << QByteArray() << 0xFFFF;
        QTest::newRow("read request") << Hex("01 03 00 00 00 01") << 0x0A84;
        QTest::newRow("high bytes") << Hex("FF FF FF FF") << 0xB001;
    }
    void Crc16()
    {
        QFETCH(QByteArray, Bytes);
        QFETCH(int, Crc);
        QCOMPARE(ModbusRtuCodec::Crc16(Bytes), Crc);
        // Appended low byte first; a frame needs content besides its CRC.
        const QByteArray Frame = WithCrc(Bytes);
        // For the read request row, the CRC 0x0A84 lands as 84 then 0A, which is why the encoded
        // frame in EncodeRequest_data ends with "84 0A".
        QCOMPARE(static_cast<quint8>(Frame.at(Frame.size() - 2)), Crc & 0xFF);
        QCOMPARE(CrcValid(Frame.constData(), Frame.size()), !Bytes.isEmpty());
    }

    void EncodeRequest_data()
    {
        QTest::addColumn<Request>("R");
        QTest::addColumn<QByteArray>("Frame");
        // Frames as common Modbus tools print them.
        QTest::newRow("read 1 at 0") << Read(1, 0, 1) << Hex("01 03 00 00 00 01 84 0A");
        // WithCrc lets a row state only the body, relying on the CRC already checked in Crc16.
        QTest::newRow("read 69") << Read(5, 69, 1) << WithCrc(Hex("05 03 00 45 00 01"));
        QTest::newRow("write single") << WriteOne(17, 1, 3) << Hex("11 06 00 01 00 03 9A 9B");
        QTest::newRow("write single negative") << WriteOne(1, 39, 0xFFFF) << WithCrc(Hex("01 06 00 27 FF FF"));
        // Slave 17, function 0x10, address 1, quantity 2 and byte count 4 come first, then each
        // value with its high byte first.
        QTest::newRow("write multiple") << WriteBlock(17, 1, {0x000A, 0x0102})
                                        << Hex("11 10 00 01 00 02 04 00 0A 01 02 C6 F0");
    }
    void EncodeRequest()
    {
        QFETCH(Request, R);
        QFETCH(QByteArray, Frame);
        // Comparing hex texts rather than byte arrays makes a failure print both frames readably.
        QCOMPARE(ModbusRtuCodec::EncodeRequest(R).toHex(' '), Frame.toHex(' '));
    }

    void AssessReply_data()
    {
        QTest::addColumn<Request>("R");
        QTest::addColumn<QByteArray>("Received");
        QTest::addColumn<bool>("Complete");
        QTest::addColumn<int>("ErrorCode");
        QTest::addColumn<QList<quint16>>("Registers");
        // Two registers are asked for, so a good reply has 3 header bytes, 4 data bytes and 2 CRC
        // bytes: 9 in all.
        const Request Read2 = Read(5, 69, 2);
        const QByteArray Good = WithCrc(Hex("05 03 04 55 55 FF FE"));
        QTest::newRow("read ok") << Read2 << Good << true << 0 << QList<quint16>{0x5555, 0xFFFE};
        QTest::newRow("nothing yet") << Read2 << QByteArray() << false << 0 << QList<quint16>{};
        // An incomplete buffer reports Complete false, error 0 and no registers, which tells the
        // caller to keep reading.
        QTest::newRow("four bytes wait") << Read2 << Good.left(4) << false << 0 << QList<quint16>{};
        QTest::newRow("read cut short waits") << Read2 << Good.left(8) << false << 0 << QList<quint16>{};
        // Bytes after a complete frame do not spoil it.
        QTest::newRow("trailing noise ignored") << Read2 << Good + "\x00\x01" << true << 0
                                                << QList<quint16>{0x5555, 0xFFFE};
        QByteArray BadCrc = Good;
        // Index 8 is the last byte of the 9-byte frame, the CRC's high byte; flipping its lowest
        // bit must give error 11.
        BadCrc[8] = static_cast<char>(BadCrc.at(8) ^ 1);
        QTest::newRow("crc") << Read2 << BadCrc << true << 11 << QList<quint16>{};
        // Error 12 covers a reply that is whole and has a good CRC but does not answer this
        // request.
        QTest::newRow("wrong slave") << Read2 << WithCrc(Hex("06 03 04 55 55 FF FE")) << true << 12 << QList<quint16>{};
        // A byte count of 2, against the 4 the request implies, is judged complete and wrong at 7
        // bytes rather than waited for.
        QTest::newRow("wrong count") << Read2 << WithCrc(Hex("05 03 02 55 55")) << true << 12 << QList<quint16>{};
        QTest::newRow("wrong function") << Read2 << WithCrc(Hex("05 04 04 55 55 FF FE")) << true << 12 << QList<quint16>{};
        // The two trailing zero bytes are not the body's CRC, and the CRC is judged before the
        // slave address, so 11 wins over 12.
        QTest::newRow("wrong slave and crc: crc first")
            << Read2 << Hex("06 03 04 55 55 FF FE 00 00") << true << 11 << QList<quint16>{};

        const Request Single = WriteOne(5, 40, 4095);
        // A single write is answered by an echo of its address and value; 0x0FFF is the 4095
        // requested.
        QTest::newRow("write echo") << Single << WithCrc(Hex("05 06 00 28 0F FF")) << true << 0 << QList<quint16>{};
        QTest::newRow("write wrong value echo") << Single << WithCrc(Hex("05 06 00 28 0F FE")) << true << 12 << QList<quint16>{};
        QTest::newRow("write wrong address echo") << Single << WithCrc(Hex("05 06 00 27 0F FF")) << true << 12 << QList<quint16>{};
        const Request Block = WriteBlock(5, 0, {1, 2, 3});
        // A block write is answered by its address and quantity only, without the values.
        QTest::newRow("block echo") << Block << WithCrc(Hex("05 10 00 00 00 03")) << true << 0 << QList<quint16>{};
        QTest::newRow("block wrong quantity") << Block << WithCrc(Hex("05 10 00 00 00 02")) << true << 12 << QList<quint16>{};
        // A block echo is 8 bytes with its CRC, so 7 bytes are not yet a reply.
        QTest::newRow("block short") << Block << WithCrc(Hex("05 10 00 00 00 03")).left(7) << false << 0 << QList<quint16>{};

        // An exception reply carries the function code with its high bit set (0x83 for 0x03) and
        // one exception byte; exception 2 maps to error 2.
        QTest::newRow("exception 2") << Read2 << WithCrc(Hex("05 83 02")) << true << 2 << QList<quint16>{};
        QTest::newRow("exception bad crc") << Read2 << Hex("05 83 02 00 00") << true << 11 << QList<quint16>{};
        QTest::newRow("exception other slave") << Read2 << WithCrc(Hex("04 83 02")) << true << 12 << QList<quint16>{};
        // An exception for function 3 does not answer a function 6 request; it is not taken as a
        // reply, and the codec keeps waiting.
        QTest::newRow("exception to other function") << Single << WithCrc(Hex("05 83 02")) << false << 0 << QList<quint16>{};
        // 0x86 answers function 6; exception 4 maps to error 3, as ExceptionToError_data lists.
        QTest::newRow("write exception 4") << Single << WithCrc(Hex("05 86 04")) << true << 3 << QList<quint16>{};
    }
    void AssessReply()
    {
        QFETCH(Request, R);
        QFETCH(QByteArray, Received);
        QFETCH(bool, Complete);
        QFETCH(int, ErrorCode);
        QFETCH(QList<quint16>, Registers);
        // Registers is empty on every row except a good read, and ErrorCode stays 0 while the
        // buffer is incomplete.
        const ReplyOutcome Outcome = ModbusRtuCodec::AssessReply(R, Received);
        QCOMPARE(Outcome.Complete, Complete);
        QCOMPARE(Outcome.ErrorCode, ErrorCode);
        QCOMPARE(Outcome.Registers, Registers);
    }

    void ExceptionToError_data()
    {
        QTest::addColumn<int>("Exception");
        QTest::addColumn<int>("ErrorCode");
        // By meaning to the codes whose texts name them; the rest to codes without text.
        QTest::newRow("illegal function") << 1 << 1;
        QTest::newRow("illegal data address") << 2 << 2;
        QTest::newRow("illegal data value") << 3 << 8;
        QTest::newRow("slave device failure") << 4 << 3;
        QTest::newRow("acknowledge") << 5 << 4;
        QTest::newRow("busy") << 6 << 5;
        QTest::newRow("negative acknowledge") << 7 << 6;
        QTest::newRow("memory parity") << 8 << 7;
        QTest::newRow("gateway") << 10 << 9;
        QTest::newRow("zero") << 0 << 9;
        // Codes 0, 10 and 255 lie outside 1..8, and all of them give 9.
        QTest::newRow("255") << 255 << 9;
    }
    void ExceptionToError()
    {
        QFETCH(int, Exception);
        QFETCH(int, ErrorCode);
        // The exception arrives as a byte, so the int column is narrowed first.
        QCOMPARE(ModbusRtuCodec::ExceptionToError(static_cast<quint8>(Exception)), ErrorCode);
    }
};

// No GUI application is needed, so the test runs without a display.
QTEST_GUILESS_MAIN(TestModbusRtuCodec)
#include "tst_ModbusRtuCodec.moc"
