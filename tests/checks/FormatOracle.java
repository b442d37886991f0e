// Says, for each pair of texts on standard input, what java.util.Formatter (first argument
// "format") or java.text.MessageFormat (first argument "message") itself makes of them.
//
// Input: one pair a line, "original<TAB>translation", each text with "\\", "\t", "\n" and "\r"
// escaped. Output: one letter a line:
//   N  the original is no format string: it reads no argument (only "%n" and "%%", or nothing),
//      or no list of suitable arguments formats it without an exception;
//   F  the translation fails: it throws for some list of suitable arguments, or the argument
//      positions whose values show in its text differ from those of the original;
//   O  the translation formats wherever the original does and shows the same positions.
//
// Suitable arguments. The original's argument count n is the smallest length of an all-null
// argument list that formats it without MissingFormatArgumentException (null is accepted by
// every conversion). An argument list suits the original when it has length n, formats the
// original without an exception, and each element is null or one of the CANDIDATES below: a
// String (standing for any object of no other kind listed), a Character, an Integer, a Long,
// a BigInteger, a Double, a BigDecimal and a Calendar. Between them they meet every conversion
// and every argument-dependent exception: %c takes Character and Integer, %d %o %x take
// Integer, Long and BigInteger (only BigInteger with "+", " " or "(" under %o and %x), %e %f %g
// take Double and BigDecimal, %a only Double, %t takes Long and Calendar, %#s nothing that is not
// Formattable. A specifier reads exactly one argument, so an exception depends on that argument
// alone: a list suits when each position's value suits every specifier reading that position.
// The original is a format string when every position has a suitable non-null candidate.
//
// A position shows in a text when the text formats differently with a suitable candidate at that
// position than with null there (all other positions null). "%.0s" reads its argument but shows
// nothing of it.
//
// With "message", the letters mean: N the original is refused by MessageFormat or has no
// argument; F the translation is refused, or its set of argument numbers differs; O neither.
// The argument numbers of a pattern are those formatToCharacterIterator marks as arguments when
// every argument is null (null formats as "null" under every format type).
import java.io.BufferedReader;
import java.io.InputStreamReader;
import java.io.PrintStream;
import java.math.BigDecimal;
import java.math.BigInteger;
import java.nio.charset.StandardCharsets;
import java.text.AttributedCharacterIterator;
import java.text.MessageFormat;
import java.util.ArrayList;
import java.util.Calendar;
import java.util.GregorianCalendar;
import java.util.List;
import java.util.Locale;
import java.util.Set;
import java.util.TreeSet;
import java.util.MissingFormatArgumentException;
import java.util.TimeZone;

public final class FormatOracle {
  // Longer argument lists than any text of the table reads.
  private static final int MAX_ARGUMENTS = 40;

  private static final Object[] CANDIDATES = candidates();

  private static Object[] candidates() {
    Calendar calendar = new GregorianCalendar(TimeZone.getTimeZone("UTC"), Locale.ROOT);
    calendar.setTimeInMillis(1_700_000_000_000L);
    return new Object[] {"Ab", 'x', 65, 65L, BigInteger.valueOf(65), 6.5, new BigDecimal("6.5"),
                         calendar};
  }

  // The text, or null where the Formatter throws.
  private static String format(String format, Object[] args) {
    try {
      return String.format(Locale.ROOT, format, args);
    } catch (RuntimeException e) {
      return null;
    }
  }

  private static Object[] only(int n, int position, Object value) {
    Object[] args = new Object[n];
    args[position] = value;
    return args;
  }

  static char verdict(String original, String translation) {
    int n = -1;
    for (int k = 0; k <= MAX_ARGUMENTS && n < 0; ++k) {
      try {
        String.format(Locale.ROOT, original, new Object[k]);
        n = k;
      } catch (MissingFormatArgumentException e) {
        // too short: try a longer list
      } catch (RuntimeException e) {
        return 'N';
      }
    }
    if (n <= 0)
      return 'N';
    List<List<Object>> suitable = new ArrayList<>();
    for (int p = 0; p < n; ++p) {
      List<Object> values = new ArrayList<>();
      for (Object v : CANDIDATES)
        if (format(original, only(n, p, v)) != null)
          values.add(v);
      if (values.isEmpty())
        return 'N';
      suitable.add(values);
    }
    String originalBlank = format(original, new Object[n]);
    String translationBlank = format(translation, new Object[n]);
    if (translationBlank == null)
      return 'F';
    for (int p = 0; p < n; ++p)
      for (Object v : suitable.get(p))
        if (format(translation, only(n, p, v)) == null)
          return 'F';
    for (int p = 0; p < n; ++p) {
      Object v = suitable.get(p).get(0);
      boolean originalShows = !format(original, only(n, p, v)).equals(originalBlank);
      boolean translationShows = !format(translation, only(n, p, v)).equals(translationBlank);
      if (originalShows != translationShows)
        return 'F';
    }
    return 'O';
  }

  // The argument numbers of a MessageFormat pattern, or null where MessageFormat refuses it.
  private static Set<Integer> messageArguments(String pattern) {
    MessageFormat format;
    try {
      format = new MessageFormat(pattern, Locale.ROOT);
    } catch (IllegalArgumentException e) {
      return null;
    }
    Object[] nulls = new Object[format.getFormatsByArgumentIndex().length];
    Set<Integer> numbers = new TreeSet<>();
    AttributedCharacterIterator it = format.formatToCharacterIterator(nulls);
    for (char c = it.first(); c != AttributedCharacterIterator.DONE; c = it.next()) {
      Object number = it.getAttribute(MessageFormat.Field.ARGUMENT);
      if (number != null)
        numbers.add((Integer) number);
    }
    return numbers;
  }

  static char messageVerdict(String original, String translation) {
    Set<Integer> want = messageArguments(original);
    if (want == null || want.isEmpty())
      return 'N';
    return want.equals(messageArguments(translation)) ? 'O' : 'F';
  }

  private static String unescape(String s) {
    StringBuilder out = new StringBuilder(s.length());
    for (int i = 0; i < s.length(); ++i) {
      char c = s.charAt(i);
      if (c == '\\' && i + 1 < s.length()) {
        char e = s.charAt(++i);
        out.append(e == 't' ? '\t' : e == 'n' ? '\n' : e == 'r' ? '\r' : e);
      } else {
        out.append(c);
      }
    }
    return out.toString();
  }

  public static void main(String[] args) throws Exception {
    BufferedReader in =
        new BufferedReader(new InputStreamReader(System.in, StandardCharsets.UTF_8));
    PrintStream out = new PrintStream(System.out, false, StandardCharsets.UTF_8);
    boolean message = args.length > 0 && args[0].equals("message");
    for (String line; (line = in.readLine()) != null;) {
      int tab = line.indexOf('\t');
      String original = unescape(line.substring(0, tab));
      String translation = unescape(line.substring(tab + 1));
      out.println(message ? messageVerdict(original, translation) : verdict(original, translation));
    }
    out.flush();
  }
}
