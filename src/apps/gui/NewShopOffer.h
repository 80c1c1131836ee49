#pragma once

class ProgramDir;
class QWidget;

// The first start with no shop in the program directory: offers an empty shop (asking for the password of
// Admin) or the demo shop (showing its users and passwords), and makes the one chosen. False when the user
// chose neither or the shop could not be made (the reason was shown).
bool offerNewShop(QWidget *parent, const ProgramDir &home);
