#!/usr/bin/python3
"""A Modbus RTU unit served by pymodbus on a serial device, for end-to-end tests.

    pymodbus_unit.py DEVICE [--registers N] [ADDRESS=VALUE ...]

Serves slave 1 at 38400 8N1 on DEVICE with N holding registers (wire addresses
0 .. N-1, all 0 unless set by an ADDRESS=VALUE argument; values are 0..65535).

On stdout, one line each, flushed:
    ready                 once the device is open and requests are served
    write ADDRESS VALUE   for every holding register a master writes
    value ADDRESS VALUE   the answer to "get ADDRESS" or "set ADDRESS VALUE" read
                          on stdin (set changes the register as the unit itself
                          would, without a write line)
    error LINE            a stdin line that is neither
The unit ends when stdin closes.
"""

import argparse
import asyncio
import logging
import os
import sys

from pymodbus.datastore import (
    ModbusSequentialDataBlock,
    ModbusServerContext,
    ModbusSlaveContext,
)
from pymodbus.server.async_io import ModbusSerialServer
from pymodbus.transaction import ModbusRtuFramer

SLAVE = 1


def say(line):
    print(line, flush=True)


class ReportingBlock(ModbusSequentialDataBlock):
    """Holding registers that tell stdout about every write a master makes."""

    def setValues(self, address, values):  # pylint: disable=invalid-name
        super().setValues(address, values)
        if not isinstance(values, list):
            values = [values]
        for offset, value in enumerate(values):
            say(f"write {address + offset} {value}")


def register_setting(text):
    address, _, value = text.partition("=")
    try:
        address, value = int(address, 0), int(value, 0)
    except ValueError:
        raise argparse.ArgumentTypeError(f"not ADDRESS=VALUE: {text}") from None
    if address < 0 or not 0 <= value <= 0xFFFF:
        raise argparse.ArgumentTypeError(f"out of range: {text}")
    return address, value


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("device")
    parser.add_argument("--registers", type=int, default=100)
    parser.add_argument("settings", nargs="*", type=register_setting)
    arguments = parser.parse_args()
    for address, _ in arguments.settings:
        if address >= arguments.registers:
            parser.error(f"address {address} lies past the {arguments.registers} registers")
    return arguments


class StdinCommands:
    """Answers "get" and "set" lines; sets done at end of input."""

    def __init__(self, loop, block):
        self.block = block
        self.pending = b""
        self.done = asyncio.Event()
        self.fd = sys.stdin.fileno()
        os.set_blocking(self.fd, False)
        loop.add_reader(self.fd, self.readable)

    def readable(self):
        try:
            chunk = os.read(self.fd, 4096)
        except BlockingIOError:
            return
        if not chunk:
            self.done.set()
            return
        self.pending += chunk
        *lines, self.pending = self.pending.split(b"\n")
        for line in lines:
            self.command(line.decode(errors="replace").split())

    def command(self, words):
        try:
            numbers = [int(word, 0) for word in words[1:]]
        except ValueError:
            numbers = []
        values = self.block.values
        if words[:1] == ["get"] and len(numbers) == 1 and 0 <= numbers[0] < len(values):
            say(f"value {numbers[0]} {values[numbers[0]]}")
        elif (words[:1] == ["set"] and len(numbers) == 2 and 0 <= numbers[0] < len(values)
              and 0 <= numbers[1] <= 0xFFFF):
            values[numbers[0]] = numbers[1]
            say(f"value {numbers[0]} {numbers[1]}")
        else:
            say(f"error {' '.join(words)}")


async def serve(arguments):
    values = [0] * arguments.registers
    for address, value in arguments.settings:
        values[address] = value
    # Zero mode: the block's index is the address on the wire.
    holding = ReportingBlock(0, values)
    slave = ModbusSlaveContext(hr=holding, zero_mode=True)
    context = ModbusServerContext(slaves={SLAVE: slave}, single=False)
    server = ModbusSerialServer(
        context,
        ModbusRtuFramer,
        port=arguments.device,
        baudrate=38400,
        bytesize=8,
        parity="N",
        stopbits=1,
    )
    commands = StdinCommands(asyncio.get_running_loop(), holding)
    await server.start()
    if server.transport is None:
        sys.exit(f"cannot open {arguments.device}")
    say("ready")
    await commands.done.wait()
    # The handler's cancellation at shutdown is logged as an error; it is none.
    logging.getLogger("pymodbus").setLevel(logging.CRITICAL)
    await server.shutdown()


def main():
    logging.basicConfig(level=logging.ERROR, stream=sys.stderr)
    asyncio.run(serve(parse_arguments()))


if __name__ == "__main__":
    main()
