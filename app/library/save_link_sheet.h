#pragma once

#include <QString>

class QWidget;

// The sheet that saves the link of the main download page for later, with an
// optional label. Returns at once. Only a link beginning with http:// or
// https:// is saved; another one leaves the sheet open with an error toast.
void showSaveLinkSheet(QWidget *context, QString initialLabel, QString initialLink);
