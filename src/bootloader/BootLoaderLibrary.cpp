/*
 * Maps each BootLib failure code to a text for the user, translated in the "BootLib" context at
 * the time of the call.
 */
#include "BootLoaderLibrary.h"

#include <QCoreApplication>

namespace BootLib {

QString ErrorText(int Code)
{
    switch (Code) {
    case PortNotOpen: return QCoreApplication::translate("BootLib", "The boot loader port is not open");
    case PortWriteFailed: return QCoreApplication::translate("BootLib", "The boot loader port cannot be written");
    case NoReply: return QCoreApplication::translate("BootLib", "The boot loader did not answer in time");
    case BadChecksum: return QCoreApplication::translate("BootLib", "The boot loader's reply has a wrong checksum");
    case BadReply: return QCoreApplication::translate("BootLib", "The boot loader's reply does not match the request");
    case BadLength: return QCoreApplication::translate("BootLib", "The boot loader's reply has a wrong length");
    case BadArgument: return QCoreApplication::translate("BootLib", "The request does not fit its buffer");
    case Busy: return QCoreApplication::translate("BootLib", "The boot loader port is busy");
    case VerifyMismatch: return QCoreApplication::translate("BootLib", "The device memory differs from the data written");
    // Any other value falls here and is shown with its number. This includes the callers' own 0,
    // -100 and -101 results: for example, -100 gives "Boot loader error -100".
    default: return QCoreApplication::translate("BootLib", "Boot loader error %1").arg(Code);
    }
}

}
