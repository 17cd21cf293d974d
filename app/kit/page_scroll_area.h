#pragma once

class QScrollArea;
class QWidget;

// The scrolling body of a page: it lies on the app's background, with the
// slim scroll bar, and scrolls only up and down.
QScrollArea *pageScrollArea(QWidget *content, QWidget *parent = nullptr);
