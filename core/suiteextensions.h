/*
 * Names the suite's extensions as lower-case texts without a dot, so that they can stand beside
 * plain suffixes such as "doc" in a suffix list.
 */
#pragma once

// The suite's own file extensions, by role; every suffix list of the module uses these.
namespace suiteext {

inline constexpr char writerDocument[] = "mld";
inline constexpr char writerTemplate[] = "mlt";
inline constexpr char writerFormat[] = "mlx";
inline constexpr char writerOpenOnly[] = "mldx";

inline constexpr char spreadsheetDocument[] = "mcs";
inline constexpr char spreadsheetTemplate[] = "mct";
inline constexpr char spreadsheetFormat[] = "mcx";
inline constexpr char spreadsheetOpenOnly1[] = "mcsx";
inline constexpr char spreadsheetOpenOnly2[] = "mcb";

inline constexpr char presentationDocument[] = "mps";
inline constexpr char presentationTemplate[] = "mpt";
inline constexpr char presentationFormat[] = "mpx";
inline constexpr char presentationOpenOnly[] = "mpsx";

// The icon table in core/uihelpers.cpp compares the outline, table and form suffixes with their
// case kept, so "MOL" does not match there while "mol" does.
inline constexpr char outline1[] = "mol";
inline constexpr char outline2[] = "mox";
inline constexpr char table[] = "mtb";
inline constexpr char form[] = "mfr";

} // namespace suiteext
