// The handlers of the document query and the version query. They are installed when the archive
// is made; what they do to a record comes with the posting of document records.

#include "archive/archive_db.h"

namespace zv {

void TArchiveDB::QueryDocBeforeOpen(TDataSet&) {}
void TArchiveDB::QueryDocAfterOpen(TDataSet&) {}
void TArchiveDB::QueryDocBeforeInsert(TDataSet&) {}
void TArchiveDB::QueryDocAfterInsert(TDataSet&) {}
void TArchiveDB::QueryDocBeforeEdit(TDataSet&) {}
void TArchiveDB::QueryDocBeforePost(TDataSet&) {}
void TArchiveDB::QueryDocAfterPost(TDataSet&) {}
void TArchiveDB::QueryDocPostError(TDataSet&, EDatabaseError&, TDataAction&) {}
void TArchiveDB::QueryDocBeforeScroll(TDataSet&) {}
void TArchiveDB::QueryDocAfterScroll(TDataSet&) {}
void TArchiveDB::QueryDocVersBeforePost(TDataSet&) {}
void TArchiveDB::QueryDocVersAfterPost(TDataSet&) {}

}  // namespace zv
