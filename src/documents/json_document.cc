/*
 * Fixes the order of the document's keys: JsonReading writes the parts of the record one after
 * another through a shared JsonKeys, and the calls below are that order.
 */
#include "documents/json_document.h"

#include "documents/json_expected.h"
#include "documents/json_reading.h"
#include "documents/json_text.h"

namespace darvelo {

void writeJsonDocument(const RunRecord& record, int status, const FailureDescription* failure,
                       const DocumentSink& out) {
  // Both arguments name appendJsonString; the parameter types StringRule and NameRule pick the
  // overload.
  DocumentText doc(out, appendJsonString, appendJsonString);
  doc << "{\n";
  JsonKeys keys(doc, "  ");
  keys.key("file");
  doc.string(record.file);
  JsonReading reading(keys, record);
  reading.source();
  reading.status(status);
  reading.error(failure);
  reading.suggestion();
  reading.headerCount();
  reading.dataRows();
  reading.lfEndsLines();
  reading.byteOrderMark();
  reading.dialect();
  reading.codePage();
  reading.header();
  reading.columns();
  reading.findings();
  reading.alphabetical();
  // Without --expect the document stays as it was.
  if (record.expected) writeExpectedKey(keys, *record.expected);
  doc << "\n}\n";
  // Hands on the last piece, which may not have filled the buffer.
  doc.flush();
}

}  // namespace darvelo
