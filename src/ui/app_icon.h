// The program's icon, drawn in code so that every size is sharp and no image file is needed.
#pragma once

#include <QIcon>
#include <QImage>

namespace ravelin::ui {

inline constexpr int kIconSizes[] = {16, 32, 48, 64, 128, 256};

// The mark at `size` x `size` pixels, 32 bits per pixel: a white ravelin (the arrow-shaped
// outwork of a fortress) pointing right, with two lines of chat text, on a blue tile.
QImage IconImage(int size);

// The icon with every size of kIconSizes.
QIcon ApplicationIcon();

}  // namespace ravelin::ui
