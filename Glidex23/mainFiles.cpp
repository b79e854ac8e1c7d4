// File commands: PXI reading and writing, text track import and exports.
#include "main.h"

// File reading and writing, text import and export
void TMainForm::OpenNewFileClick(TObject*) {}
void TMainForm::AddDataFileClick(TObject*) {}
void TMainForm::SaveDataClick(TObject*) {}
void TMainForm::SaveXYIntDataClick(TObject*) {}
void TMainForm::SaveXYdataClick(TObject*) {}
void TMainForm::SaveIntensityDataClick(TObject*) {}
void TMainForm::OpenXYtxtClick(TObject*) {}
void TMainForm::SaveXYIntColumnsClick(TObject*) {}
void TMainForm::PutTimeInTXTfileClick(TObject*) {}
