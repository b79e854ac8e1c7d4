// Text and number conversions, file-name helpers, the command line and the base exception class.
#pragma once

#include "Types.h"

#include <cstdint>
#include <exception>

// Base of every exception the platform throws; Message is the text shown to the user.
class Exception : public std::exception {
public:
    String Message;
    explicit Exception(String msg) : Message(std::move(msg)) {}
    const char* what() const noexcept override { return Message.c_str(); }
};
// clang-format off
class EConvertError : public Exception { public: using Exception::Exception; };
class EFOpenError : public Exception { public: using Exception::Exception; };      // a file cannot be opened
class EFCreateError : public Exception { public: using Exception::Exception; };    // a file cannot be created
class EReadError : public Exception { public: using Exception::Exception; };       // a read ended early
class EWriteError : public Exception { public: using Exception::Exception; };      // a write failed
// clang-format on

// ---- numbers to text ('.' is always the decimal separator) ----
enum TFloatFormat { ffGeneral, ffExponent, ffFixed };

String IntToStr(int value);
String IntToStr(long long value);
// Shortest form with at most 15 significant digits: "3", "0.1", "-0.25", "1E-5", "1.5E20", "NAN", "INF".
String FloatToStr(double value);
// FloatToStr's text appended to out, without temporaries (for tables of many numbers).
void AppendFloatToStr(String& out, double value);
// ffGeneral: shortest form with `precision` significant digits, exponent form when the exponent is < -4
//            or >= precision, at least `digits` exponent digits (0..4): FloatToStrF(0.456, ffGeneral, 1, 3) = "0.5".
// ffExponent: "d.dddE+dd": `precision` significant digits, sign always, at least `digits` exponent digits.
// ffFixed:   `digits` decimals (0..18) after rounding to `precision` significant digits; exponent form
//            when the integer part has more than `precision` digits.
String FloatToStrF(double value, TFloatFormat format, int precision, int digits);
// 5 significant digits as C's gcvt(value, 5, buf): fixed where it fits ("12.346", "0.001", "12"),
// else exponent form ("1.2346e+06", "1e-05").
String Gcvt5(double value);

// ---- text to numbers ----
// Decimal (and $hex / 0x hex) integers with optional sign and surrounding blanks; out of range or junk
// throws EConvertError "'x' is not a valid integer value".
int StrToInt(const String& s);
int StrToIntDef(const String& s, int def);
bool TryStrToInt(const String& s, int& value);
// '.' or ',' as decimal separator, optional exponent, surrounding blanks allowed; junk throws
// EConvertError "'x' is not a valid floating point value".
double StrToFloat(const String& s);
double StrToFloatDef(const String& s, double def);
bool TryStrToFloat(const String& s, double& value);

// ---- text ----
String Trim(const String& s);   // removes blanks and control characters at both ends
String TrimLeft(const String& s);
String TrimRight(const String& s);
String UpperCase(const String& s);   // ASCII letters only
String LowerCase(const String& s);

// ---- file names ('/' and '\\' both separate folders) ----
String ExtractFileName(const String& path);                    // "a/b/c.txt" -> "c.txt"
String ExtractFilePath(const String& path);                    // "a/b/c.txt" -> "a/b/" (with the separator)
String ExtractFileDir(const String& path);                     // "a/b/c.txt" -> "a/b"
String ExtractFileExt(const String& path);                     // "a/b/c.txt" -> ".txt"; "" without extension
String ChangeFileExt(const String& path, const String& ext);   // ext with its dot: ".bmp"
bool FileExists(const String& path);                           // an existing regular file
bool DirectoryExists(const String& path);
bool DeleteFile(const String& path);

// ---- command line ----
void SetCommandLine(int argc, char** argv);   // called first by every program's main
int ParamCount();                             // number of arguments after the program path
String ParamStr(int i);                       // 0: program path; "" beyond ParamCount()

// ---- the run-time's pseudo-random generator ----
// One process-wide 32-bit linear congruential generator; RandSeed is 0 at start, so a program that
// never seeds it draws the same sequence on every start. Tests may set RandSeed.
extern std::uint32_t RandSeed;
int Random(int range);   // uniform whole number 0 .. range - 1; 0 for range <= 0
