// Describes ByteBuffer to the class registry, for scripts and content.
#include "engine/reflect/ClassRegistry.h"
#include "net/ByteBuffer.h"

namespace Holmfast {

void RegisterByteBuffer(engine::ClassRegistry& registry) {
  using B = ByteBuffer;
  auto& c = registry.Class<B>("ByteBuffer", "Holmfast");
  c.Constructor<>();
  c.Constructor<std::shared_ptr<ByteArray>>();
  // The constructor taking a body and a size is not registered, so a script gets capacity mode
  // from a size alone.
  c.Constructor<std::int32_t>();
  c.Method("WriteByte", &B::WriteByte);
  c.Method("WriteShort", &B::WriteShort);
  c.Method("WriteUShort", &B::WriteUShort);
  c.Method("WriteInt", &B::WriteInt);
  c.Method("WriteUInt", &B::WriteUInt);
  c.Method("WriteLInt", &B::WriteLInt);
  c.Method("WriteLong", &B::WriteLong);
  c.Method("WriteULInt", &B::WriteULInt);
  c.Method("WriteFloat", &B::WriteFloat);
  c.Method("WriteDouble", &B::WriteDouble);
  c.Method("WriteString", &B::WriteString);
  c.Method("WriteBytes", &B::WriteBytes);
  c.Method("WriteBuffer", &B::WriteBuffer);
  c.Method("WriteGUID", &B::WriteGUID);
  c.Method("WriteUUID", &B::WriteUUID);
  c.Method("ReadByte", &B::ReadByte);
  c.Method("ReadShort", &B::ReadShort);
  c.Method("ReadUShort", &B::ReadUShort);
  c.Method("ReadInt", &B::ReadInt);
  c.Method("ReadUInt", &B::ReadUInt);
  c.Method("ReadLInt", &B::ReadLInt);
  c.Method("ReadLong", &B::ReadLong);
  c.Method("ReadULInt", &B::ReadULInt);
  c.Method("ReadFloat", &B::ReadFloat);
  c.Method("ReadDouble", &B::ReadDouble);
  c.Method("ReadString", &B::ReadString);
  // The bytes move into a shared array, the type that the data constructor and m_data take, so a
  // script can hand the result to another ByteBuffer.
  c.Method("ReadBytes", [](B& b) { return std::make_shared<ByteArray>(b.ReadBytes()); });
  // Both overloads share one script name: without an argument a count is read from the data first,
  // with one no count is read.
  c.Method("ReadBuffer", [](B& b) { return b.ReadBuffer(); });
  c.Method("ReadBuffer", [](B& b, std::int32_t len) { return b.ReadBuffer(len); });
  c.Method("ReadGUID", &B::ReadGUID);
  c.Method("ReadUUID", &B::ReadUUID);
  c.Method("ToBytes", [](B& b) { return std::make_shared<ByteArray>(b.ToBytes()); });
  c.Method("Flush", &B::Flush);
  c.Method("createReader", &B::createReader);
  c.Method("Close", &B::Close);
  c.Property("m_data", &B::Data, &B::SetData);
  c.StaticProperty("InvalidGuid", [] { return B::InvalidGuid(); });
}

}  // namespace Holmfast
