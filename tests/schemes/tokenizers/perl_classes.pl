# Classes every byte of a Perl file as PPI reads it: c code, s string
# (quotes, patterns, here-documents), m comment and POD, - the data after
# __END__ or __DATA__.
use strict;
use warnings;
use PPI;
my $doc = PPI::Document->new($ARGV[0]) or die PPI::Document->errstr;
my $out = '';
my @pending; # here-document bodies, which follow the line of their token
for my $t ($doc->tokens) {
    my $c = 'c';
    if ($t->isa('PPI::Token::Comment') || $t->isa('PPI::Token::Pod')) {
        $c = 'm';
    } elsif ($t->isa('PPI::Token::QuoteLike::Readline')) {
        $c = 'c';
    } elsif ($t->isa('PPI::Token::Quote') || $t->isa('PPI::Token::QuoteLike') || $t->isa('PPI::Token::Regexp')) {
        $c = 's';
    } elsif ($t->isa('PPI::Token::HereDoc')) {
        $c = 's';
        my $body = join('', $t->heredoc);
        my $term = $t->terminator;
        $body .= ($t->{_indentation} // '') . $term . "\n" if defined $term && !$t->{_damaged};
        push @pending, $body;
    } elsif ($t->isa('PPI::Token::End') || $t->isa('PPI::Token::Data')) {
        $c = '-';
    }
    my $text = $t->content;
    $out .= $c x length($text);
    if (@pending && $text =~ /\n\z/) {
        $out .= 's' x length($_) for @pending;
        @pending = ();
    }
}
print $out;
