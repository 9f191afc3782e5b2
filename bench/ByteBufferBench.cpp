// The message byte buffer: writing and reading one typical message body
// (a header of integers, a position of floats and a double, a name and a
// chat line of text, an identifier), field by field as the scripts do,
// beside the floor: one allocation and copy of the finished body's bytes.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "net/ByteBuffer.h"

namespace {

using Holmfast::ByteArray;
using Holmfast::ByteBuffer;

const std::string kName = "Holmfast player 42";
const std::string kChat = "集合！今晚八点在主城广场 {smile} see you there";
const std::string kGuid(16, '\x5A');

void WriteMessage(ByteBuffer& b) {
  b.WriteInt(1001);
  b.WriteShort(-3);
  b.WriteUShort(65000);
  b.WriteByte(7);
  b.WriteLong(1234567890123LL);
  b.WriteFloat(12.5f);
  b.WriteFloat(-3.25f);
  b.WriteDouble(0.125);
  b.WriteString(kName);
  b.WriteString(kChat);
  b.WriteGUID(kGuid);
  b.WriteUUID("18446744073709551615");
}

void BM_ByteBufferWriteMessage(benchmark::State& state) {
  for (auto _ : state) {
    ByteBuffer b;
    WriteMessage(b);
    benchmark::DoNotOptimize(b.Written().data());
  }
}
BENCHMARK(BM_ByteBufferWriteMessage);

void BM_ByteBufferReadMessage(benchmark::State& state) {
  ByteBuffer writer;
  WriteMessage(writer);
  // Read back as written, except the double, which the reader takes little-endian.
  const auto body = std::make_shared<ByteArray>(writer.ToBytes());
  for (auto _ : state) {
    ByteBuffer b(body);
    benchmark::DoNotOptimize(b.ReadInt());
    benchmark::DoNotOptimize(b.ReadShort());
    benchmark::DoNotOptimize(b.ReadUShort());
    benchmark::DoNotOptimize(b.ReadByte());
    benchmark::DoNotOptimize(b.ReadLong());
    benchmark::DoNotOptimize(b.ReadFloat());
    benchmark::DoNotOptimize(b.ReadFloat());
    benchmark::DoNotOptimize(b.ReadDouble());
    benchmark::DoNotOptimize(b.ReadString());
    benchmark::DoNotOptimize(b.ReadString());
    benchmark::DoNotOptimize(b.ReadGUID());
    benchmark::DoNotOptimize(b.ReadUUID());
  }
}
BENCHMARK(BM_ByteBufferReadMessage);

void BM_ByteBufferCopyMessageBytes(benchmark::State& state) {
  ByteBuffer writer;
  WriteMessage(writer);
  const ByteArray body = writer.ToBytes();
  for (auto _ : state) {
    ByteArray copy(body);
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_ByteBufferCopyMessageBytes);

}  // namespace
