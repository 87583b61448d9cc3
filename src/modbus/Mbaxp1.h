#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

class Mbaxp1Engine;

// The Modbus RTU master control: numbered request handles run once or
// cyclically, each run ending in exactly one posted event. Settings are put
// while closed and take effect at the next open.
class Mbaxp1 : public QObject
{
    Q_OBJECT
public:
    explicit Mbaxp1(QObject* Parent = nullptr);
    ~Mbaxp1() override;

    // Settings.
    void SetSerialPort(int Port);
    int SerialPort() const;
    void SetPortOptionA(qint32 Value);
    void SetPortOptionB(qint32 Value);
    void SetBaudCode(qint32 Code);         // 3 = 2400, 4 = 4800, 5 = 9600, 7 = 19200, 8 = 38400
    qint32 BaudCode() const;
    void SetParityCode(qint32 Code);       // 0 none, 1 odd, 2 even
    qint32 ParityCode() const;
    void SetStopBitsCode(qint32 Code);     // 0 one, 1 two
    qint32 StopBitsCode() const;
    void SetResponseTimeout(int Milliseconds);
    int ResponseTimeout() const;

    bool OpenConnection();
    void CloseConnection();
    bool IsOpen() const;
    int LastError() const;

    bool DefineRead(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval);
    bool DefineWrite(int Handle, int Slave, qint32 Address, qint32 Interval);
    bool DefineWriteBlock(int Handle, int Slave, qint32 Address, int Quantity, qint32 Interval);
    qint16 RequestRegister(int Handle, int Index) const;
    void SetRequestRegister(int Handle, int Index, qint16 Value);

    void StartCycle(int Handle);
    void StopCycle(int Handle);
    void SendOnce(int Handle);
    bool IsBusy(int Handle) const;

    QString Tag() const;
    void SetTag(const QString& Tag);

    // The control's About box, its text and caption: the window holding the
    // control shows it, so the Modbus layer needs no message box of its own.
    QString AboutBoxText() const;
    static inline const QString AboutBoxTitle = QStringLiteral("About Modbus Master");

Q_SIGNALS:
    void RequestDone(int Handle);
    void RequestError(int Handle, int ErrorCode);

private:
    int SerialPortNumber = 1;
    qint32 PortOptionA = 0;
    qint32 PortOptionB = 1;
    qint32 BaudCodeValue = 8;
    qint32 ParityCodeValue = 0;
    qint32 StopBitsCodeValue = 0;
    int ResponseTimeoutValue = 100;
    int LastErrorCode = 0;
    QString TagText;
    Mbaxp1Engine* Engine;
};
