// Text helpers of the command parser, which finds a parameter by a fixed marker and reads the
// number after it. None fails towards its caller: a failure is reported and the result is empty.
#pragma once

#include <string>

// Every run of two or more blanks becomes one blank; nothing is trimmed.
void collapseBlanks(std::string& text);
// Every tab becomes a blank.
void blankTabs(std::string& text);
// One carriage return at the end of the text is dropped (the rest of a CR LF line end).
void dropCarriageReturn(std::string& text);
// One blank at the end of the text is dropped (all there can be once blanks are collapsed).
void dropTrailingBlank(std::string& text);

std::string intToString(int number);

// The text after the first occurrence of marker, or empty when marker does not occur.
std::string substringAfter(const std::string& text, const std::string& marker);

// The text after the first occurrence of start up to the first occurrence of end, both searched
// from the beginning of text; when end does not occur behind start, the rest of the text.
std::string substringBetween(const std::string& text, const std::string& start,
                             const std::string& end);

// The leading decimal number after optional white space and sign, as the C library reads it;
// text without one reads as 0, and a value out of range is held at the nearest limit of the
// result type, so both builds read every text alike within 32 bits.
long toLong(const std::string& text);
int toInt(const std::string& text);

// Whether the text is a whole number as a GUI's field holds one: an optional sign and one or
// more decimal digits, nothing before or after.
bool isWholeNumber(const std::string& text);

bool contains(const std::string& text, const std::string& token);

// The text with every ASCII capital letter made small; other bytes stay as they are.
std::string asciiLowercase(const std::string& text);
// Whether the two texts are equal but for the case of ASCII letters.
bool equalIgnoringCase(const std::string& a, const std::string& b);

// The character's distance from '0'; the caller knows it is a digit.
int charToDigit(char c);
