// The boot loader's reply framing: any bytes in any pieces, and every payload
// through the encoder and back.

#include "BootFrame.h"
#include "FuzzSupport.h"

namespace {

BootFrame::Decoder::Status FeedInPieces(BootFrame::Decoder& D, const QByteArray& Bytes, int Piece)
{
    for (qsizetype At = 0; At < Bytes.size(); At += Piece)
        D.Feed(Bytes.mid(At, Piece));
    return D.Current();
}

}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    FuzzSupport::Reader In(Data, Size);
    const int Piece = 1 + In.Byte() % 32;
    const QByteArray Bytes = In.Rest();

    BootFrame::Decoder Whole;
    const auto Status = Whole.Feed(Bytes);
    BootFrame::Decoder Split;
    FUZZ_CHECK(FeedInPieces(Split, Bytes, Piece) == Status);
    if (Status == BootFrame::Decoder::Status::Complete) {
        const QByteArray Payload = Whole.Payload();
        FUZZ_CHECK(Payload == Split.Payload());
        FUZZ_CHECK(Payload.size() >= 1 && Payload.size() <= BootFrame::MaxPayload);
        // What the decoder hands on frames the same way again.
        BootFrame::Decoder Again;
        FUZZ_CHECK(Again.Feed(BootFrame::Encode(Payload)) == BootFrame::Decoder::Status::Complete);
        FUZZ_CHECK(Again.Payload() == Payload);
    }
    Whole.Reset();
    FUZZ_CHECK(Whole.Current() == BootFrame::Decoder::Status::Incomplete);

    // Any payload that fits survives the wire, after noise without STX.
    const QByteArray Payload = Bytes.left(BootFrame::MaxPayload);
    if (!Payload.isEmpty()) {
        QByteArray Noise = Bytes.right(Piece % 4);
        Noise.replace(BootFrame::Stx, "");
        BootFrame::Decoder Round;
        FUZZ_CHECK(FeedInPieces(Round, Noise + BootFrame::Encode(Payload), Piece) == BootFrame::Decoder::Status::Complete);
        FUZZ_CHECK(Round.Payload() == Payload);
    }
    return 0;
}
