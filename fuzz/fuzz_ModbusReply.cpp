// The RTU reply check against any bytes a unit may send: a request built from
// the first bytes, the rest as the reply arriving in pieces.

#include "FuzzSupport.h"
#include "ModbusRtuCodec.h"

using namespace ModbusRtuCodec;

namespace {

bool SameOutcome(const ReplyOutcome& A, const ReplyOutcome& B)
{
    return A.Complete == B.Complete && A.ErrorCode == B.ErrorCode && A.Registers == B.Registers;
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FuzzSupport::Reader In(Data, Size);
    Request R;
    R.Slave = In.Byte();
    const uint8_t Selector = In.Byte();
    switch (Selector & 0x03) {
    case 0: R.FunctionCode = ReadHoldingRegisters; break;
    case 1: R.FunctionCode = WriteSingleRegister; break;
    case 2: R.FunctionCode = WriteMultipleRegisters; break;
    default: R.FunctionCode = In.Byte(); break;
    }
    R.Address = In.Word();
    R.Quantity = In.Byte();
    if (R.FunctionCode == WriteSingleRegister) {
        R.Quantity = 1;
        R.Values = {In.Word()};
    } else if (R.FunctionCode == WriteMultipleRegisters) {
        R.Quantity = std::min<quint16>(R.Quantity, MaxWriteQuantity);
        for (int i = 0; i < R.Quantity; ++i)
            R.Values.append(In.Word());
    }
    const uint8_t Chunk = std::max<uint8_t>(1, In.Byte() & 0x0F);
    QByteArray Reply = In.Rest();
    // A correct CRC on the bytes lets the fuzzer reach the checks behind it.
    if (Selector & 0x80)
        Reply = WithCrc(Reply);

    if (R.FunctionCode == WriteSingleRegister || R.FunctionCode == WriteMultipleRegisters
        || R.FunctionCode == ReadHoldingRegisters) {
        const QByteArray Frame = EncodeRequest(R);
        FUZZ_CHECK(CrcValid(Frame.constData(), Frame.size()));
    }

    // The engine judges what has arrived so far after every read; once a
    // verdict is reached, more bytes must not change it.
    ReplyOutcome First;
    qsizetype CompleteAt = -1;
    for (qsizetype n = 0; n <= Reply.size(); n = (n == Reply.size()) ? n + 1 : std::min<qsizetype>(n + Chunk, Reply.size())) {
        const ReplyOutcome Now = AssessReply(R, Reply.left(n));
        if (CompleteAt < 0 && Now.Complete) {
            First = Now;
            CompleteAt = n;
        } else if (CompleteAt >= 0) {
            FUZZ_CHECK(SameOutcome(First, Now));
        } else {
            FUZZ_CHECK(Now.ErrorCode == Error::None && Now.Registers.isEmpty());
        }
    }
    if (CompleteAt < 0)
        return 0;

    FUZZ_CHECK(First.ErrorCode >= Error::None && First.ErrorCode <= Error::ShortReply);
    if (First.ErrorCode != Error::None) {
        FUZZ_CHECK(First.Registers.isEmpty());
        return 0;
    }
    // A good reply is a normal frame of the request's slave and function.
    FUZZ_CHECK(quint8(Reply.at(0)) == R.Slave && quint8(Reply.at(1)) == R.FunctionCode);
    if (R.FunctionCode == ReadHoldingRegisters) {
        FUZZ_CHECK(First.Registers.size() == R.Quantity);
        FUZZ_CHECK(CrcValid(Reply.constData(), 5 + 2 * R.Quantity));
        for (int i = 0; i < R.Quantity; ++i)
            FUZZ_CHECK(First.Registers.at(i) == quint16(quint8(Reply.at(3 + 2 * i)) << 8 | quint8(Reply.at(4 + 2 * i))));
    } else {
        FUZZ_CHECK(First.Registers.isEmpty());
        FUZZ_CHECK(CrcValid(Reply.constData(), 8));
        // Both writes echo the request's first six bytes.
        FUZZ_CHECK(Reply.left(6) == EncodeRequest(R).left(6));
    }
    return 0;
}
