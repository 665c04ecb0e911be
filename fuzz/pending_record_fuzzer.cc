// The record of the answers handed to git.
//
// The first byte picks the property. Records: a record built from the input,
// with UTF-8 answers and one-line answers without line breaks, is read back
// from its bytes exactly, tabs, line breaks and look-alikes of the record's
// own lines included. Any bytes: what is read as a record is written out
// again as exactly those bytes, so no two files read as the same record and
// nothing of a file is dropped or made up.

#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "commit/pending_record.h"
#include "form/message_fields.h"
#include "fuzz_support.h"

namespace {

using commitform::Field;
using commitform::PendingRecord;

// A head as git names one, or a branch with no commit yet.
std::string Head(FuzzedDataProvider& provider) {
  switch (provider.ConsumeIntegralInRange(0, 2)) {
    case 0:
      return std::string(commitform::kUnbornHead);
    case 1:
      return std::string(
          40, "0123456789abcdef"[provider.ConsumeIntegral<uint8_t>() % 16]);
    default:
      return std::string(64, 'e');
  }
}

void RecordsComeBack(FuzzedDataProvider& provider) {
  PendingRecord record;
  record.key.head = Head(provider);
  record.key.amend = provider.ConsumeBool();
  for (Field field : commitform::kFields) {
    std::string answer = provider.ConsumeRandomLengthString();
    if (!commitform_fuzz::IsValidUtf8(answer)) return;
    if (commitform::IsOneLine(field) &&
        answer.find('\n') != std::string::npos) {
      return;
    }
    record.answers[field] = std::move(answer);
  }
  const std::optional<PendingRecord> back =
      commitform::DecodeRecord(commitform::EncodeRecord(record));
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(*back == record);
}

void BytesReadAsARecordAreItsOwn(const std::string& bytes) {
  const std::optional<PendingRecord> record = commitform::DecodeRecord(bytes);
  if (!record) return;
  FUZZ_CHECK(commitform::EncodeRecord(*record) == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  if (data[0] % 2 == 0) {
    FuzzedDataProvider provider(data + 1, size - 1);
    RecordsComeBack(provider);
  } else {
    BytesReadAsARecordAreItsOwn(
        std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  }
  return 0;
}
